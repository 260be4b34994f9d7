/*
 * Parses one host INI file into a TLabHost. Each header is split at its first dot into a kind,
 * looked up in kKinds, and an optional suffix that is either a number below maxIndex or a safe
 * name. Single sections go straight to the host's section readers. Numbered processors, disks,
 * adapters and software are gathered in maps keyed by number, while named services and shares are
 * appended in file order. After the pass, [Host] and [Server] must have been seen and the host
 * name must match the file stem. Cross-section checks then settle software views and which adapter
 * holds the host's address.
 */
#include "lab/host_reader.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>

#include "lab/host_sections.h"
#include "lab/lab_error.h"
#include "lab/lab_ini.h"
#include "lab/lab_limits.h"
#include "lab/lab_text.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

enum class TSectionKind {
  Host,
  Server,
  Os,
  Hardware,
  User,
  Cluster,
  Faults,
  Overrides,
  Processor,
  Disk,
  Adapter,
  Service,
  Share,
  Software
};

struct TKindInfo {
  std::string_view name;
  TSectionKind kind;
  std::size_t maxIndex;  // 0: single section; otherwise an indexed or named one
  bool named;
};

// Disk allows numbers 0 to 25, one per drive letter. For named kinds a nonzero maxIndex only marks
// that a suffix is required, since their names are not checked against it.
constexpr TKindInfo kKinds[] = {
    {"Host", TSectionKind::Host, 0, false},
    {"Server", TSectionKind::Server, 0, false},
    {"OS", TSectionKind::Os, 0, false},
    {"Hardware", TSectionKind::Hardware, 0, false},
    {"User", TSectionKind::User, 0, false},
    {"Cluster", TSectionKind::Cluster, 0, false},
    {"Faults", TSectionKind::Faults, 0, false},
    {"Overrides", TSectionKind::Overrides, 0, false},
    {"Processor", TSectionKind::Processor, kLabMaxProcessors, false},
    {"Disk", TSectionKind::Disk, 26, false},
    {"Adapter", TSectionKind::Adapter, kLabMaxAdapters, false},
    {"Service", TSectionKind::Service, kLabMaxServices, true},
    {"Share", TSectionKind::Share, kLabMaxShares, true},
    {"Software", TSectionKind::Software, kLabMaxSoftware, false},
};

// A linear search that matches ignoring case, so [os] and [OS] are the same kind.
const TKindInfo* FindKind(std::string_view name) {
  for (const TKindInfo& info : kKinds) {
    if (SameText(info.name, name)) return &info;
  }
  return nullptr;
}

// Indexed sections are taken in the order of their numbers, whatever the file order.
template <typename T>
std::vector<T> InIndexOrder(std::map<std::size_t, T>& items) {
  std::vector<T> result;
  result.reserve(items.size());
  for (auto& [index, item] : items) result.push_back(std::move(item));
  return result;
}

struct TSoftwareLine {
  int sectionLine;
  int viewLine;
};

void ResolveSoftware(const std::filesystem::path& file, TLabHost& host,
                     const std::vector<TSoftwareLine>& lines) {
  // A host whose hardware architecture is X64 is native 64-bit; every other architecture counts as
  // 32-bit.
  int native = host.hardware.architecture == TLabArchitecture::X64 ? 64 : 32;
  std::unordered_map<std::string, int> keys;  // "view\KEY" → line
  // lines runs parallel to host.software, because both were built from the same map in the same
  // order, so lines[i] belongs to entry i.
  for (std::size_t i = 0; i < host.software.size(); ++i) {
    TLabSoftware& entry = host.software[i];
    // Unset views take the native one before the check, so only an explicit view = 64 can fail on
    // a 32-bit host.
    if (entry.view == 0) entry.view = native;
    if (entry.view == 64 && native == 32) {
      throw ELabError(file, lines[i].viewLine, "[Software] view",
                      "a 64-bit view on a 32-bit (x86) host");
    }
    // Keys are unique per view, ignoring case: "64\APP" and "32\APP" may both exist, but a second
    // "64\app" fails, naming the line of the first.
    auto [it, inserted] = keys.emplace(std::to_string(entry.view) + "\\" + UpperCase(entry.key),
                                       lines[i].sectionLine);
    if (!inserted) {
      throw ELabError(file, lines[i].sectionLine, "[Software] key",
                      "uninstall key " + EchoLabValue(entry.key) + " already used on line " +
                          std::to_string(it->second) + " in the same view");
    }
  }
}

struct THostLines {
  int section = 0, name = 0, address = 0, mac = 0;
};

void CheckAdaptersCarryHost(const std::filesystem::path& file, const TLabHost& host,
                            const THostLines& lines) {
  // The check passes when no adapter has an address. Otherwise the first adapter holding
  // host.address ends it, and that adapter's MAC must equal the [Host] mac when the latter is
  // nonzero.
  bool anyAddress = false;
  for (const TLabAdapter& adapter : host.adapters) {
    if (adapter.address == 0) continue;
    anyAddress = true;
    if (adapter.address == host.address) {
      if (host.mac != 0 && adapter.mac != host.mac) {
        throw ELabError(file, lines.mac, "[Host] mac",
                        "differs from the MAC of the adapter holding the host's address");
      }
      return;
    }
  }
  if (anyAddress) {
    throw ELabError(file, lines.address, "[Host] address", "no adapter holds the host's address");
  }
}

}  // namespace

TLabHost ReadLabHost(const std::filesystem::path& file) {
  TLabIniFile ini = ReadLabIni(file);
  // Folders that shares and overrides point to sit in a sibling folder named after the file, so
  // hosts/PC1.ini uses hosts/PC1.d.
  TLabHostReadContext context{file, file.parent_path() / (file.stem().string() + ".d")};
  TLabHost host;
  host.file = file;

  std::unordered_map<std::string, int> seen;  // upper-case section name → line
  std::map<std::size_t, TLabProcessor> processors;
  std::map<std::size_t, TLabDisk> disks;
  std::map<std::size_t, TLabAdapter> adapters;
  std::map<std::size_t, std::pair<TLabSoftware, TSoftwareLine>> software;
  std::unordered_map<std::string, int> diskLetters;
  bool haveHost = false, haveServer = false;
  THostLines hostLines;

  for (const TLabIniSection& section : ini.sections) {
    // Whole headers are compared upper-cased, so [Share.Data] and [share.DATA] clash.
    auto [it, inserted] = seen.emplace(UpperCase(section.name), section.line);
    if (!inserted) {
      throw ELabError(file, section.line, "[" + section.name + "]",
                      "section given twice (first on line " + std::to_string(it->second) + ")");
    }
    std::string_view whole = section.name;
    // Only the first dot splits the header: in [Share.a.b] the kind is Share and the name is
    // "a.b".
    std::size_t dot = whole.find('.');
    std::string_view kindName = whole.substr(0, dot);
    const TKindInfo* info = FindKind(kindName);
    if (info == nullptr)
      throw ELabError(file, section.line, "[" + section.name + "]", "unknown section");
    bool hasId = dot != std::string_view::npos;
    // A suffix is required exactly when maxIndex is nonzero, so both [Host.1] and a bare [Disk]
    // are refused.
    if (hasId != (info->maxIndex != 0)) {
      throw ELabError(file, section.line, "[" + section.name + "]",
                      hasId ? "this section takes no suffix"
                            : "this section needs a suffix: [" + std::string(info->name) +
                                  (info->named ? ".NAME]" : ".N]"));
    }
    std::string id = hasId ? std::string(whole.substr(dot + 1)) : std::string();
    std::size_t index = 0;
    if (hasId && !info->named) {
      // from_chars must consume the whole suffix, so "1x", "-1" and "" are refused, as is any
      // number at or above maxIndex.
      auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), index);
      if (id.empty() || error != std::errc() || end != id.data() + id.size() ||
          index >= info->maxIndex) {
        throw ELabError(
            file, section.line, "[" + section.name + "]",
            "the suffix must be a number from 0 to " + std::to_string(info->maxIndex - 1));
      }
    }
    if (hasId && info->named && !IsLabSafeName(id, kLabMaxKeyChars)) {
      throw ELabError(file, section.line, "[" + section.name + "]",
                      "unsafe name (empty, too long, control characters, slashes or \"..\")");
    }

    TLabFields fields(file, section);
    switch (info->kind) {
      case TSectionKind::Host:
        ReadHostSection(fields, host);
        haveHost = true;
        // These key lines are kept for errors raised after the loop, when fields no longer exists.
        hostLines = {section.line, fields.Line("name"), fields.Line("address"), fields.Line("mac")};
        break;
      case TSectionKind::Server:
        ReadServerSection(fields, host.server);
        haveServer = true;
        break;
      case TSectionKind::Os:
        ReadOsSection(fields, host.os);
        break;
      case TSectionKind::Hardware:
        ReadHardwareSection(fields, host.hardware);
        break;
      case TSectionKind::User:
        ReadUserSection(fields, host.user);
        break;
      case TSectionKind::Cluster:
        ReadClusterSection(fields, host.cluster);
        break;
      case TSectionKind::Faults:
        ReadFaultsSection(fields, host.faults);
        break;
      case TSectionKind::Overrides:
        ReadOverridesSection(fields, context, host.overrides);
        break;
      case TSectionKind::Processor:
        processors[index] = ReadProcessorSection(fields);
        break;
      case TSectionKind::Disk: {
        TLabDisk disk = ReadDiskSection(fields);
        // Letters are compared across all disk sections, so a second section naming C: fails at
        // its own letter line.
        auto [letter, fresh] = diskLetters.emplace(UpperCase(disk.letter), fields.Line("letter"));
        if (!fresh) {
          fields.Fail("letter",
                      disk.letter + " already used on line " + std::to_string(letter->second));
        }
        disks[index] = std::move(disk);
        break;
      }
      case TSectionKind::Adapter:
        adapters[index] = ReadAdapterSection(fields);
        break;
      case TSectionKind::Service:
        host.services.push_back(ReadServiceSection(fields, id));
        break;
      case TSectionKind::Share:
        host.shares.push_back(ReadShareSection(fields, id, context));
        break;
      case TSectionKind::Software: {
        // Both lines are taken before the section is read and are stored with the entry for
        // ResolveSoftware's errors.
        TSoftwareLine lines{section.line, fields.Line("view")};
        TLabSoftware entry = ReadSoftwareSection(fields);
        if (entry.key.empty()) {
          // A missing key falls back to the program name when that is a safe name, otherwise to
          // "Software." plus the section number, such as "Software.3".
          entry.key = IsLabSafeName(entry.name, 255) ? entry.name : "Software." + id;
        }
        software[index] = {std::move(entry), lines};
        break;
      }
    }
    fields.Finish();
  }
  if (!haveHost) throw ELabError(file, 0, "[Host]", "missing section");
  if (!haveServer) throw ELabError(file, 0, "[Server]", "missing section");
  if (!SameText(host.name, file.stem().string())) {
    throw ELabError(file, hostLines.name, "[Host] name",
                    EchoLabValue(host.name) + " does not match the file name");
  }

  // The maps yield ascending section numbers and gaps are allowed, so [Disk.0] and [Disk.5] give
  // two disks in that order.
  host.processors = InIndexOrder(processors);
  host.disks = InIndexOrder(disks);
  host.adapters = InIndexOrder(adapters);
  std::vector<TSoftwareLine> softwareLines;
  host.software.reserve(software.size());
  for (auto& [index, item] : software) {
    host.software.push_back(std::move(item.first));
    softwareLines.push_back(item.second);
  }
  // This runs only once the architecture from [Hardware] is known, whatever the section order in
  // the file.
  ResolveSoftware(file, host, softwareLines);
  CheckAdaptersCarryHost(file, host, hostLines);
  return host;
}

}  // namespace quenlar
