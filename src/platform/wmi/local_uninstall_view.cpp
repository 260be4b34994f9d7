/*
 * Builds a read-only registry view of installed packages and answers key and value lookups on it.
 * PackageUninstallEntries turns each package into an entry whose values are encoded by
 * RegStringValue and RegDWordValue. The TUninstallView constructor sorts the entries and removes
 * duplicates once, and FindEntry's binary search depends on that order. SubKeys and Values match a
 * path against the two fixed uninstall chains, list chain segments or entry names, and find
 * package keys through FindEntry. RegistryViewPath separately rewrites paths that a 32-bit
 * provider reads.
 */
#include "platform/wmi/local_uninstall_view.h"

#include <algorithm>

#include "platform/registry/key_path.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

const std::vector<std::string> kUninstall64 = {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion",
                                               "Uninstall"};
// The 32-bit chain has no entries under it; SubKeys lists it as empty.
const std::vector<std::string> kUninstall32 = {"SOFTWARE", "Wow6432Node",    "Microsoft",
                                               "Windows",  "CurrentVersion", "Uninstall"};

// Whether `path` is the first path.size() segments of `chain`.
bool IsPrefixOf(const std::vector<std::string>& path, const std::vector<std::string>& chain) {
  // An empty path is a prefix of every chain, so the hive root matches both chains.
  if (path.size() > chain.size()) return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (!SameText(path[i], chain[i])) return false;
  }
  return true;
}

bool ByFoldedName(const std::string& a, const std::string& b) {
  // Sorting and FindEntry both order by FoldRegName, so the search sees the same order the
  // constructor produced.
  return FoldRegName(a) < FoldRegName(b);
}

}  // namespace

TRegValue RegStringValue(const std::string& text) {
  // The text's bytes followed by one zero byte: "ab" is stored as 'a', 'b', 0.
  TRegValue value{TRegDataType::String, std::vector<std::uint8_t>(text.begin(), text.end())};
  value.data.push_back(0);
  return value;
}

TRegValue RegDWordValue(std::uint32_t number) {
  // Little-endian: 0x12345678 is stored as 78 56 34 12.
  return {TRegDataType::Integer,
          {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
           static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)}};
}

std::vector<TViewEntry> PackageUninstallEntries(const std::vector<TDebPackage>& packages,
                                                const std::vector<std::string>& installDates) {
  std::vector<std::string> keys = PackageKeyNames(packages);
  std::vector<TViewEntry> entries;
  for (std::size_t i = 0; i < packages.size(); ++i) {
    const TDebPackage& package = packages[i];
    // keys[i] is read for every package index, so PackageKeyNames must give one name per package;
    // entries whose name is not a valid key name are skipped.
    if (!IsValidRegName(keys[i])) continue;
    TViewEntry entry{keys[i], {}};
    entry.Values.push_back({"DisplayName", RegStringValue(keys[i])});
    entry.Values.push_back({"DisplayVersion", RegStringValue(package.Version)});
    entry.Values.push_back(
        {"Publisher", RegStringValue(PublisherFromMaintainer(package.Maintainer))});
    // installDates may be shorter than packages; missing or empty dates leave InstallDate out.
    if (i < installDates.size() && !installDates[i].empty())
      entry.Values.push_back({"InstallDate", RegStringValue(installDates[i])});
    // A negative size counts as unknown, and a size above 0xFFFFFFFF does not fit a DWORD, so both
    // leave EstimatedSize out.
    if (package.InstalledSizeKb >= 0 && package.InstalledSizeKb <= 0xFFFFFFFFLL) {
      entry.Values.push_back(
          {"EstimatedSize", RegDWordValue(static_cast<std::uint32_t>(package.InstalledSizeKb))});
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

TUninstallView::TUninstallView(std::vector<TViewEntry> entries) : entries_(std::move(entries)) {
  // stable_sort keeps input order within names that fold alike, so std::unique below keeps the
  // first of them.
  std::stable_sort(entries_.begin(), entries_.end(), [](const TViewEntry& a, const TViewEntry& b) {
    return ByFoldedName(a.KeyName, b.KeyName);
  });
  // The same name twice would be one key; the first one stays.
  entries_.erase(std::unique(entries_.begin(), entries_.end(),
                             [](const TViewEntry& a, const TViewEntry& b) {
                               return SameText(a.KeyName, b.KeyName);
                             }),
                 entries_.end());
}

const TViewEntry* TUninstallView::FindEntry(const std::string& name) const {
  std::string folded = FoldRegName(name);
  // Needs entries_ sorted by folded name, which the constructor ensures.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), folded,
                             [](const TViewEntry& entry, const std::string& key) {
                               return FoldRegName(entry.KeyName) < key;
                             });
  if (it == entries_.end() || FoldRegName(it->KeyName) != folded) return nullptr;
  return &*it;
}

std::optional<std::vector<std::string>> TUninstallView::SubKeys(
    const std::vector<std::string>& path) const {
  std::vector<std::string> names;
  bool found = false;
  for (const std::vector<std::string>* chain : {&kUninstall64, &kUninstall32}) {
    if (!IsPrefixOf(path, *chain)) continue;
    found = true;
    // A path short of a chain lists that chain's next segment once: ["SOFTWARE"] gives "Microsoft"
    // and "Wow6432Node", and the empty path gives "SOFTWARE" only once. The full 64-bit chain
    // lists the entries; the full 32-bit chain lists nothing.
    if (path.size() < chain->size()) {
      const std::string& next = (*chain)[path.size()];
      if (std::none_of(names.begin(), names.end(),
                       [&](const std::string& n) { return SameText(n, next); })) {
        names.push_back(next);
      }
    } else if (chain == &kUninstall64) {
      for (const TViewEntry& entry : entries_) names.push_back(entry.KeyName);
    }
  }
  if (!found) {
    // A package's key has no subkeys.
    if (path.size() == kUninstall64.size() + 1 &&
        IsPrefixOf(std::vector<std::string>(path.begin(), path.end() - 1), kUninstall64) &&
        FindEntry(path.back()) != nullptr) {
      return std::vector<std::string>{};
    }
    return std::nullopt;
  }
  std::sort(names.begin(), names.end(), ByFoldedName);
  return names;
}

const std::vector<TViewValue>* TUninstallView::Values(const std::vector<std::string>& path) const {
  // Chain keys exist but hold no values; the static empty list keeps the returned pointer valid
  // after the call.
  static const std::vector<TViewValue> kNone;
  if (IsPrefixOf(path, kUninstall64) || IsPrefixOf(path, kUninstall32)) return &kNone;
  if (path.size() != kUninstall64.size() + 1 ||
      !IsPrefixOf(std::vector<std::string>(path.begin(), path.end() - 1), kUninstall64)) {
    return nullptr;
  }
  const TViewEntry* entry = FindEntry(path.back());
  // Points into entries_, so it is valid only while the view lives.
  return entry == nullptr ? nullptr : &entry->Values;
}

std::vector<std::string> RegistryViewPath(TRegProvArch arch, const std::vector<std::string>& path) {
  // Only the 32-bit provider and paths under SOFTWARE are redirected: ["SOFTWARE", "Microsoft"]
  // becomes ["SOFTWARE", "Wow6432Node", "Microsoft"], while a path already under Wow6432Node stays
  // as it is.
  if (arch != TRegProvArch::Bits32 || path.empty() || !SameText(path[0], "SOFTWARE")) return path;
  if (path.size() > 1 && SameText(path[1], "Wow6432Node")) return path;
  std::vector<std::string> redirected = path;
  redirected.insert(redirected.begin() + 1, "Wow6432Node");
  return redirected;
}

}  // namespace quenlar
