// The registry provider of this computer: the local registry (hive files under the machine
// root) with the installed packages merged in as uninstall entries. Values stored in the hives
// win over the package view, so an administrator can correct an entry.
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>

#include "platform/registry/key_path.h"
#include "platform/registry/registry.h"
#include "platform/wmi/local_file_reader.h"
#include "platform/wmi/local_package_list.h"
#include "platform/wmi/local_uninstall_view.h"
#include "platform/wmi/local_wmi.h"

namespace quenlar {
namespace {

// Predefined hive handles. RootOf maps these five to TRootKey, and any other number, such as
// 0x80000004, gives nothing, which is reported as kInvalidHandle.
constexpr std::uint32_t kHkeyClassesRoot = 0x80000000;
constexpr std::uint32_t kHkeyCurrentUser = 0x80000001;
constexpr std::uint32_t kHkeyLocalMachine = 0x80000002;
constexpr std::uint32_t kHkeyUsers = 0x80000003;
constexpr std::uint32_t kHkeyCurrentConfig = 0x80000005;

// Return codes written to ReturnValue; HasValue is set only on success.
constexpr std::uint32_t kOk = 0;
constexpr std::uint32_t kInvalidFunction = 1;  // the value has another type
constexpr std::uint32_t kNotFound = 2;
constexpr std::uint32_t kInvalidHandle = 6;  // not a predefined key
constexpr std::uint32_t kRegistryIoFailed = 1016;

// The dpkg database drives the package view: View rereads the status file, and InstallDateOf stats
// files under the info directory.
constexpr const char* kDpkgStatus = "/var/lib/dpkg/status";
constexpr const char* kDpkgInfo = "/var/lib/dpkg/info/";

std::optional<TRootKey> RootOf(std::uint32_t hive) {
  switch (hive) {
    case kHkeyClassesRoot:
      return TRootKey::ClassesRoot;
    case kHkeyCurrentUser:
      return TRootKey::CurrentUser;
    case kHkeyLocalMachine:
      return TRootKey::LocalMachine;
    case kHkeyUsers:
      return TRootKey::Users;
    case kHkeyCurrentConfig:
      return TRootKey::CurrentConfig;
    default:
      return std::nullopt;
  }
}

std::string TextOf(const TRegValue& value) {
  // The text ends at the first zero byte, or at the end of the data if there is none; the bytes
  // are copied with no encoding conversion.
  auto end = std::find(value.data.begin(), value.data.end(), std::uint8_t{0});
  return std::string(value.data.begin(), end);
}

// Splits at zero bytes and stops at the first empty string: bytes "a\0bc\0\0x" give ["a", "bc"],
// and a last string without a terminator is still kept.
std::vector<std::string> MultiTextOf(const TRegValue& value) {
  std::vector<std::string> texts;
  auto it = value.data.begin();
  while (it != value.data.end()) {
    auto end = std::find(it, value.data.end(), std::uint8_t{0});
    if (end == it) break;  // the empty string that ends the list
    texts.emplace_back(it, end);
    // Steps past the terminator only when there is one, so the iterator never moves beyond end.
    it = end == value.data.end() ? end : end + 1;
  }
  return texts;
}

// %NAME% replaced by the environment variable, as Windows expands REG_EXPAND_SZ; unknown names
// stay as written.
std::string ExpandEnvironment(const std::string& text) {
  std::string result;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t open = text.find('%', pos);
    std::size_t close = open == std::string::npos ? open : text.find('%', open + 1);
    // There is no closing '%' after this point, so the rest is copied as written.
    if (close == std::string::npos) {
      result.append(text, pos);
      break;
    }
    result.append(text, pos, open - pos);
    std::string name = text.substr(open + 1, close - open - 1);
    // An empty name, from "%%", is never looked up and is kept as written.
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value != nullptr) {
      result += value;
      pos = close + 1;
    } else {
      // An unknown name keeps only its opening '%' and resumes after it, so its closing '%' can
      // start the next name: with HOME set, "%NOPE%HOME%" gives "%NOPE" followed by HOME's value.
      result += '%';
      pos = open + 1;
    }
  }
  return result;
}

std::string InstallDateOf(const TDebPackage& package) {
  struct stat info {};
  std::string base = kDpkgInfo + package.Name;
  // The modification time of the package's dpkg .list file stands for the install date;
  // "name.list" is tried first, then "name:arch.list".
  bool found = ::stat((base + ".list").c_str(), &info) == 0;
  if (!found && !package.Architecture.empty())
    found = ::stat((base + ":" + package.Architecture + ".list").c_str(), &info) == 0;
  if (!found) return "";
  tm parts{};
  time_t moment = info.st_mtime;
  if (::localtime_r(&moment, &parts) == nullptr) return "";
  char text[16];
  // The date is local and written as YYYYMMDD. The result is empty when no list file exists or
  // formatting fails.
  if (std::strftime(text, sizeof text, "%Y%m%d", &parts) == 0) return "";
  return text;
}

// What the real hive holds at one key.
struct TRealKey {
  int Error = 0;  // 0, 2 (missing) or another registry error
  // SubKeys is filled only by key reads, and ValueNames only by value reads.
  std::vector<std::string> SubKeys;
  std::vector<std::string> ValueNames;
};

// One provider object is used by one thread at a time (it caches the package view).
class TLocalRegistryProvider : public TStdRegProv {
 public:
  // An empty machine name is this computer, with the package view; another name reads that
  // computer's registry as the registry stand-in routes it.
  TLocalRegistryProvider(TRegProvArch arch, std::string machine)
      : arch_(arch), machine_(std::move(machine)), packageView_(machine_.empty()) {}
  // Reads the stores `store` gives; no package view.
  TLocalRegistryProvider(TRegProvArch arch, TRegistryStoreOf store)
      : arch_(arch), store_(std::move(store)), packageView_(false) {}

  TRegProvResult EnumKey(std::uint32_t hive, const std::string& key) override {
    // Merges the hive's subkeys with the package view's, comparing names after FoldRegName. A name
    // in both keeps the hive's spelling, and the list is sorted by folded name.
    return Guarded([&](TRegProvResult& result) {
      std::vector<std::string> path;
      std::optional<TRootKey> root = Resolve(hive, key, path, result);
      if (!root) return;
      TRealKey real = ReadRealKey(*root, path, false);
      std::optional<std::vector<std::string>> synthetic = SyntheticSubKeys(*root, path);
      // The key exists when either the hive or the package view has it; otherwise the hive's error
      // becomes ReturnValue.
      if (!Exists(real, synthetic.has_value(), result)) return;
      std::vector<std::string> names = real.SubKeys;
      for (const std::string& name : synthetic.value_or(std::vector<std::string>{})) {
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& n) { return FoldRegName(n) == FoldRegName(name); }))
          names.push_back(name);
      }
      std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return FoldRegName(a) < FoldRegName(b);
      });
      result.Names = std::move(names);
      result.HasValue = true;
    });
  }

  TRegProvResult EnumValues(std::uint32_t hive, const std::string& key) override {
    return Guarded([&](TRegProvResult& result) {
      std::vector<std::string> path;
      std::optional<TRootKey> root = Resolve(hive, key, path, result);
      if (!root) return;
      TRealKey real = ReadRealKey(*root, path, true);
      const std::vector<TViewValue>* synthetic = SyntheticValues(*root, path);
      if (!Exists(real, synthetic != nullptr, result)) return;
      // Hive values come first, in hive order. Each is read again to learn its type, and one that
      // cannot be read is left out.
      for (const std::string& name : real.ValueNames) {
        std::optional<TRegValue> value = ReadRealValue(*root, path, name);
        if (!value) continue;
        result.Names.push_back(name);
        result.Types.push_back(static_cast<std::int32_t>(value->type));
      }
      if (synthetic != nullptr) {
        for (const TViewValue& value : *synthetic) {
          // A package-view value whose name the hive already holds is skipped, so the hive wins.
          if (HasName(result.Names, value.Name)) continue;
          result.Names.push_back(value.Name);
          result.Types.push_back(static_cast<std::int32_t>(value.Value.type));
        }
      }
      result.HasValue = true;
    });
  }

  TRegProvResult GetStringValue(std::uint32_t hive, const std::string& key,
                                const std::string& name) override {
    return ReadTyped(hive, key, name, [](const TRegValue& value, TRegProvResult& result) {
      // Expand strings are returned unexpanded here.
      if (value.type != TRegDataType::String && value.type != TRegDataType::ExpandString)
        return false;
      result.Text = TextOf(value);
      return true;
    });
  }

  TRegProvResult GetExpandedStringValue(std::uint32_t hive, const std::string& key,
                                        const std::string& name) override {
    return ReadTyped(hive, key, name, [](const TRegValue& value, TRegProvResult& result) {
      if (value.type == TRegDataType::String) {
        result.Text = TextOf(value);
      } else if (value.type == TRegDataType::ExpandString) {
        // Only ExpandString data is expanded.
        result.Text = ExpandEnvironment(TextOf(value));
      } else {
        return false;
      }
      return true;
    });
  }

  TRegProvResult GetBinaryValue(std::uint32_t hive, const std::string& key,
                                const std::string& name) override {
    return ReadTyped(hive, key, name, [](const TRegValue& value, TRegProvResult& result) {
      switch (value.type) {
        case TRegDataType::String:
        case TRegDataType::ExpandString:
        case TRegDataType::MultiString:
        case TRegDataType::Integer:
        case TRegDataType::IntegerBigEndian:
        case TRegDataType::QWord:
          return false;
        // Every type not listed, such as binary data, returns its raw bytes.
        default:
          result.Bytes = value.data;
          return true;
      }
    });
  }

  TRegProvResult GetDWORDValue(std::uint32_t hive, const std::string& key,
                               const std::string& name) override {
    return ReadTyped(hive, key, name, [](const TRegValue& value, TRegProvResult& result) {
      if (value.type != TRegDataType::Integer) return false;
      std::uint32_t number = 0;
      // The number is read little-endian from up to four bytes, and shorter data leaves the high
      // bytes zero, so bytes 01 02 give 0x0201.
      for (std::size_t i = 0; i < 4 && i < value.data.size(); ++i)
        number |= static_cast<std::uint32_t>(value.data[i]) << (8 * i);
      result.DWord = number;
      return true;
    });
  }

  TRegProvResult GetMultiStringValue(std::uint32_t hive, const std::string& key,
                                     const std::string& name) override {
    return ReadTyped(hive, key, name, [](const TRegValue& value, TRegProvResult& result) {
      if (value.type != TRegDataType::MultiString) return false;
      result.Texts = MultiTextOf(value);
      return true;
    });
  }

 private:
  // Runs body on a fresh result; an ERegistryException discards whatever body had set and leaves
  // only kRegistryIoFailed.
  template <typename TBody>
  static TRegProvResult Guarded(TBody body) {
    TRegProvResult result;
    try {
      body(result);
    } catch (const ERegistryException&) {
      // A hive file that cannot be read: a failure, never an empty success.
      result = TRegProvResult{};
      result.ReturnValue = kRegistryIoFailed;
    }
    return result;
  }

  // Looks in the hive first, and in the package view only when the hive has no such value; convert
  // checks the type and fills the result.
  template <typename TConvert>
  TRegProvResult ReadTyped(std::uint32_t hive, const std::string& key, const std::string& name,
                           TConvert convert) {
    return Guarded([&](TRegProvResult& result) {
      std::vector<std::string> path;
      std::optional<TRootKey> root = Resolve(hive, key, path, result);
      if (!root) return;
      std::optional<TRegValue> value = ReadRealValue(*root, path, name);
      if (!value) {
        if (const std::vector<TViewValue>* synthetic = SyntheticValues(*root, path)) {
          for (const TViewValue& candidate : *synthetic) {
            // The loop does not stop at a match, so the last candidate with that folded name wins.
            if (FoldRegName(candidate.Name) == FoldRegName(name)) value = candidate.Value;
          }
        }
      }
      if (!value) {
        result.ReturnValue = kNotFound;
        return;
      }
      if (!convert(*value, result)) {
        // A type mismatch clears any fields convert may have filled before it returned false.
        result = TRegProvResult{};
        result.ReturnValue = kInvalidFunction;
        return;
      }
      result.HasValue = true;
    });
  }

  // Only LocalMachine paths pass through RegistryViewPath with arch_; other roots use the split
  // path as given.
  std::optional<TRootKey> Resolve(std::uint32_t hive, const std::string& key,
                                  std::vector<std::string>& path, TRegProvResult& result) const {
    std::optional<TRootKey> root = RootOf(hive);
    if (!root) {
      result.ReturnValue = kInvalidHandle;
      return std::nullopt;
    }
    path = SplitKeyPath(key);
    if (*root == TRootKey::LocalMachine) path = RegistryViewPath(arch_, path);
    return root;
  }

  // Names match when they are equal after FoldRegName on both sides.
  static bool HasName(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return FoldRegName(n) == FoldRegName(name); });
  }

  static bool Exists(const TRealKey& real, bool synthetic, TRegProvResult& result) {
    // A failed hive read still counts as an existing key when the package view has that key.
    if (real.Error == 0 || synthetic) return true;
    result.ReturnValue = static_cast<std::uint32_t>(real.Error);
    return false;
  }

  TRealKey ReadRealKey(TRootKey root, const std::vector<std::string>& path, bool values) {
    TRealKey real;
    // Each read builds and connects its own TRegistry, so no handle is held between calls.
    TRegistry registry(root);
    if (!Connect(registry, root)) {
      real.Error = registry.LastError();
      return real;
    }
    if (!registry.OpenKeyReadOnly(std::string(1, '\\').append(JoinKeyPath(path)))) {
      // A failed open with LastError 0 is reported as kNotFound, so a failure never reads as
      // success.
      real.Error = registry.LastError() == 0 ? static_cast<int>(kNotFound) : registry.LastError();
      return real;
    }
    if (values) {
      real.ValueNames = registry.GetValueNames();
    } else {
      real.SubKeys = registry.GetKeyNames();
    }
    return real;
  }

  std::optional<TRegValue> ReadRealValue(TRootKey root, const std::vector<std::string>& path,
                                         const std::string& name) {
    TRegistry registry(root);
    if (!Connect(registry, root)) return std::nullopt;
    if (!registry.OpenKeyReadOnly(std::string(1, '\\').append(JoinKeyPath(path))))
      return std::nullopt;
    return registry.ReadValue(name);
  }

  bool Connect(TRegistry& registry, TRootKey root) {
    // Store mode reads store_(root) and always connects; otherwise an empty machine name means
    // this computer and needs no connect.
    if (store_) {
      registry.ConnectStore(store_(root));
      return true;
    }
    return machine_.empty() || registry.RegistryConnect(machine_);
  }

  std::optional<std::vector<std::string>> SyntheticSubKeys(TRootKey root,
                                                           const std::vector<std::string>& path) {
    // The package view exists only under LocalMachine and only for a provider built with it.
    if (!packageView_ || root != TRootKey::LocalMachine) return std::nullopt;
    return View().SubKeys(path);
  }

  const std::vector<TViewValue>* SyntheticValues(TRootKey root,
                                                 const std::vector<std::string>& path) {
    if (!packageView_ || root != TRootKey::LocalMachine) return nullptr;
    return View().Values(path);
  }

  // The package view, read again when the package database has changed since.
  const TUninstallView& View() {
    // The cache is keyed on the status file's modification time in nanoseconds and on its size. A
    // missing file gives -1 for both, and the first call always builds because view_ is empty.
    struct stat info {};
    bool present = ::stat(kDpkgStatus, &info) == 0;
    std::int64_t stamp =
        present ? static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec
                : -1;
    std::int64_t size = present ? static_cast<std::int64_t>(info.st_size) : -1;
    if (!view_ || stamp != viewStamp_ || size != viewSize_) {
      std::vector<TDebPackage> packages =
          ParseDpkgStatus(ReadLocalFile(kDpkgStatus, kLocalLargeFileLimit).value_or(""));
      std::vector<std::string> dates;
      dates.reserve(packages.size());
      // dates is parallel to packages: entry i is the install date of package i, or empty.
      for (const TDebPackage& package : packages) dates.push_back(InstallDateOf(package));
      view_.emplace(PackageUninstallEntries(packages, dates));
      viewStamp_ = stamp;
      viewSize_ = size;
    }
    return *view_;
  }

  TRegProvArch arch_;
  std::string machine_;
  // Empty unless the store constructor was used; Connect tests it first.
  TRegistryStoreOf store_;
  // True only for the machine-name constructor given an empty name.
  bool packageView_;
  // The cached package view; viewStamp_ and viewSize_ record the file state it was built from.
  std::optional<TUninstallView> view_;
  std::int64_t viewStamp_ = -1;
  std::int64_t viewSize_ = -1;
};

}  // namespace

std::shared_ptr<TStdRegProv> LocalRegistryProvider(TRegProvArch arch) {
  return std::make_shared<TLocalRegistryProvider>(arch, std::string());
}

std::shared_ptr<TStdRegProv> RoutedRegistryProvider(const std::string& machineName,
                                                    TRegProvArch arch) {
  // An empty machineName yields the same kind of provider as LocalRegistryProvider, package view
  // included.
  return std::make_shared<TLocalRegistryProvider>(arch, machineName);
}

std::shared_ptr<TStdRegProv> StoreRegistryProvider(TRegistryStoreOf store, TRegProvArch arch) {
  // Store-backed providers never show the package view.
  return std::make_shared<TLocalRegistryProvider>(arch, std::move(store));
}

}  // namespace quenlar
