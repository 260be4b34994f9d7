/*
 * Maps a root key and path onto a hive file under RegistryFolder and a key path inside that file,
 * then reads or changes the file through ReadHiveFile and UpdateHiveFile. Locate builds a TTarget.
 * HKEY_CLASSES_ROOT and HKEY_CURRENT_CONFIG become fixed prefixes inside the machine hive.
 * HKEY_CURRENT_USER and HKEY_USERS\name each pick a per-user file, and HKEY_USERS on its own is a
 * key made up from the list of user files. Read makes a missing root or alias key look empty.
 * Apply groups consecutive changes to the same file and applies each group in one UpdateHiveFile
 * call.
 */
#include "platform/registry/local_registry_backend.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "platform/registry/hive_file.h"
#include "platform/registry/hive_key.h"
#include "platform/registry/key_path.h"
#include "platform/system/machine_root.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

constexpr const char* kMachineRootName = "HKEY_LOCAL_MACHINE";
constexpr const char* kUserRootName = "HKEY_CURRENT_USER";

// Where a (root key, path) pair lives: a hive file and the path inside it. Keys above `fixed`
// segments are root keys (or what a root key aliases) and always exist.
struct TTarget {
  bool usersRoot = false;  // HKEY_USERS itself, made of the per-user files
  THiveLocation file;
  std::vector<std::string> path;
  // This counts the leading segments of `path` that belong to a root key's alias. For
  // HKEY_CURRENT_CONFIG it is 4, so a path of 4 or fewer names is the root key itself.
  std::size_t fixed = 0;
  bool currentUser = false;  // the file of the effective user, which always exists
  // Set for both HKEY_CURRENT_USER and HKEY_USERS\name; Apply uses it to give a new file to its
  // user.
  bool userHive = false;
};

std::filesystem::path UsersFolder() {
  return RegistryFolder() / "HKEY_USERS";
}

// The name becomes a file name under UsersFolder, so an empty name, ".", ".." and any slash are
// refused along with names that IsValidRegName rejects.
bool IsValidUserName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         IsValidRegName(name);
}

// User names from the per-user files, plus the effective user, by name without case.
std::vector<std::string> UserNames() {
  std::vector<std::string> names;
  std::error_code ec;
  // Any directory error ends the scan without failing, so a missing folder yields only the
  // effective user.
  for (std::filesystem::directory_iterator it(UsersFolder(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::path& file = it->path();
    if (file.extension() == ".reg" && it->is_regular_file(ec))
      names.push_back(file.stem().string());
  }
  std::string self = CurrentUserName();
  // The effective user is listed even when it has no file yet, because its hive always counts as
  // existing.
  if (std::none_of(names.begin(), names.end(),
                   [&](const std::string& n) { return SameText(n, self); })) {
    names.push_back(self);
  }
  // Sorting uses the folded names, so "alice" comes before "Bob" whatever their case.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return FoldRegName(a) < FoldRegName(b);
  });
  return names;
}

THiveLocation UserHive(const std::string& requested) {
  std::string name = requested;
  std::error_code ec;
  // File names are case-sensitive, key names are not: an existing file of another case is it.
  if (!std::filesystem::exists(UsersFolder() / (name + ".reg"), ec)) {
    for (const std::string& existing : UserNames()) {
      if (SameText(existing, requested)) {
        name = existing;
        break;
      }
    }
  }
  return {UsersFolder() / (name + ".reg"), kUserRootName, 0600};
}

// A user's hive created by root belongs to that user.
void SetUserOwner(THiveLocation& location) {
  // Ownership is only recorded when running as root. The file's stem is looked up as an account
  // name; with no such account the location is left unchanged.
  if (::geteuid() != 0) return;
  std::string name = location.path.stem().string();
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (::getpwnam_r(name.c_str(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    location.newOwner = found->pw_uid;
    location.newGroup = found->pw_gid;
  }
}

THiveLocation MachineHive() {
  return {RegistryFolder() / (std::string(kMachineRootName) + ".reg"), kMachineRootName, 0644};
}

// Returns a registry error code and fills `target`. Only the root key decides which file is used;
// the path only decides the key inside it.
int Locate(TRootKey root, const std::string& path, TTarget& target) {
  std::vector<std::string> segments = SplitKeyPath(path);
  std::vector<std::string> prefix;
  switch (root) {
    case TRootKey::LocalMachine:
      target.file = MachineHive();
      break;
    case TRootKey::ClassesRoot:
      target.file = MachineHive();
      prefix = {"Software", "Classes"};
      break;
    case TRootKey::CurrentConfig:
      target.file = MachineHive();
      prefix = {"System", "CurrentControlSet", "Hardware Profiles", "Current"};
      break;
    case TRootKey::CurrentUser:
      // The effective user's file name is used as it is, without the case matching that UserHive
      // does.
      target.file = {UsersFolder() / (CurrentUserName() + ".reg"), kUserRootName, 0600};
      target.currentUser = true;
      target.userHive = true;
      break;
    case TRootKey::Users:
      // Bare HKEY_USERS returns before `path` and `fixed` are set, since it has no file.
      if (segments.empty()) {
        target.usersRoot = true;
        return kRegSuccess;
      }
      // A first segment that cannot name a file reads as a key that is not found.
      if (!IsValidUserName(segments.front())) return kRegErrorFileNotFound;
      target.file = UserHive(segments.front());
      target.currentUser = SameText(segments.front(), CurrentUserName());
      target.userHive = true;
      // The user's name selects the file and is not a key inside it, so it is removed before the
      // depth is counted.
      segments.erase(segments.begin());
      break;
  }
  target.fixed = prefix.size();
  target.path = std::move(prefix);
  // For example, HKEY_CLASSES_ROOT with ".txt" gives Software\Classes\.txt, with fixed 2 and depth
  // 3.
  target.path.insert(target.path.end(), segments.begin(), segments.end());
  // Counted inside the hive file, as its parser counts: an alias's own levels count, a user's
  // name under HKEY_USERS (a file, not a key of it) does not.
  if (target.path.size() > kMaxKeyDepth) return kRegErrorInvalidData;
  return kRegSuccess;
}

// The hive of a target and its key (nullptr when missing); a root key that is not in the file
// yet reads as an empty key.
struct TRead {
  std::shared_ptr<const THiveKey> hive;
  // `key` may point at `emptyKey` in the same object, so a filled TRead must not be copied or
  // moved.
  const THiveKey* key = nullptr;
  THiveKey emptyKey;
};

int Read(const TTarget& target, TRead& read) {
  // The file is read before the usersRoot test; callers handle usersRoot before calling Read.
  if (int error = ReadHiveFile(target.file, read.hive)) return error;
  if (target.usersRoot) return kRegErrorInvalidHandle;
  read.key = read.hive->Find(target.path);
  // Only a root or alias key that is missing from the file is replaced by the empty key. A deeper
  // missing key stays nullptr.
  if (read.key == nullptr && target.path.size() <= target.fixed) read.key = &read.emptyKey;
  return kRegSuccess;
}

bool UserHiveExists(const TTarget& target) {
  std::error_code ec;
  // The effective user's hive exists even without a file. Another user's hive exists only when its
  // file does.
  return target.currentUser || std::filesystem::exists(target.file.path, ec);
}

int ApplyOne(const TTarget& target, const TRegChange& change, THiveKey& hive, bool existed,
             bool& changed) {
  using TKind = TRegChange::TKind;
  switch (change.kind) {
    case TKind::CreateKey: {
      // `existed` is false for a file that is not there yet. Marking the change makes the file get
      // written even when the key is a root key that needs no node.
      if (!existed) changed = true;  // a user's hive comes into being with its key
      // Keys at or above the root or alias level always exist, so nothing is added to the tree.
      if (target.path.size() <= target.fixed) return kRegSuccess;
      if (hive.Find(target.path) == nullptr) {
        hive.Create(target.path);
        changed = true;
      }
      return kRegSuccess;
    }
    case TKind::DeleteKey: {
      // Root and alias keys cannot be removed.
      if (target.path.size() <= target.fixed) return kRegErrorAccessDenied;
      std::vector<std::string> parentPath(target.path.begin(), target.path.end() - 1);
      // A missing parent or child is not an error, and `changed` is set only when something was
      // removed.
      if (THiveKey* parent = hive.Find(parentPath))
        changed |= parent->RemoveChild(target.path.back());
      return kRegSuccess;
    }
    case TKind::SetValue: {
      THiveKey* key = hive.Find(target.path);
      if (key == nullptr) {
        // A missing subkey is reported as deleted, while a missing root or alias key is created so
        // it can hold the value.
        if (target.path.size() > target.fixed) return kRegErrorKeyDeleted;
        key = &hive.Create(target.path);
      }
      changed |= key->SetValue(change.name, change.value);
      return kRegSuccess;
    }
    case TKind::DeleteValue: {
      // Deleting from a missing key, or deleting a missing value, succeeds without a change.
      if (THiveKey* key = hive.Find(target.path)) changed |= key->RemoveValue(change.name);
      return kRegSuccess;
    }
  }
  // Reached only for a kind outside the four cases above.
  return kRegErrorInvalidData;
}

}  // namespace

std::filesystem::path RegistryFolder() {
  return MachineRoot() / "registry";
}

std::string CurrentUserName() {
  // The passwd lookup may read files; the answer is kept for the effective uid.
  static std::mutex mutex;
  static uid_t cachedUid = static_cast<uid_t>(-1);
  static std::string cachedName;
  uid_t uid = ::geteuid();
  std::lock_guard lock(mutex);
  // The cache is keyed by uid, so a change of effective uid triggers a new lookup.
  if (uid == cachedUid && !cachedName.empty()) return cachedName;
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
      IsValidUserName(found->pw_name)) {
    cachedName = found->pw_name;
  } else {
    // For example, uid 1000 with no passwd entry gives the name "1000".
    cachedName = IntToStr(uid);  // an account without a passwd entry (containers)
  }
  cachedUid = uid;
  return cachedName;
}

int TLocalRegistryBackend::KeyExists(TRootKey root, const std::string& path) {
  TTarget target;
  if (int error = Locate(root, path, target)) return error;
  // HKEY_USERS itself always exists.
  if (target.usersRoot) return kRegSuccess;
  if (root == TRootKey::Users && !UserHiveExists(target)) return kRegErrorFileNotFound;
  TRead read;
  if (int error = Read(target, read)) return error;
  return read.key != nullptr ? kRegSuccess : kRegErrorFileNotFound;
}

int TLocalRegistryBackend::ListKey(TRootKey root, const std::string& path,
                                   TRegKeyListing& listing) {
  TTarget target;
  if (int error = Locate(root, path, target)) return error;
  if (target.usersRoot) {
    // HKEY_USERS lists user names as its subkeys and has no values.
    listing = {UserNames(), {}};
    return kRegSuccess;
  }
  if (root == TRootKey::Users && !UserHiveExists(target)) return kRegErrorFileNotFound;
  TRead read;
  if (int error = Read(target, read)) return error;
  if (read.key == nullptr) return kRegErrorFileNotFound;
  listing = {read.key->ChildNames(), read.key->ValueNames()};
  return kRegSuccess;
}

int TLocalRegistryBackend::ReadValue(TRootKey root, const std::string& path,
                                     const std::string& name, TRegValue& value) {
  TTarget target;
  if (int error = Locate(root, path, target)) return error;
  // HKEY_USERS itself holds no values.
  if (target.usersRoot) return kRegErrorFileNotFound;
  TRead read;
  if (int error = Read(target, read)) return error;
  const TRegValue* found = read.key != nullptr ? read.key->Value(name) : nullptr;
  if (found == nullptr) return kRegErrorFileNotFound;
  value = *found;
  return kRegSuccess;
}

int TLocalRegistryBackend::ReadTree(TRootKey root, const std::string& path,
                                    std::unique_ptr<THiveKey>& tree) {
  TTarget target;
  if (int error = Locate(root, path, target)) return error;
  if (target.usersRoot) {
    tree = std::make_unique<THiveKey>();
    for (const std::string& user : UserNames()) {
      std::unique_ptr<THiveKey> userTree;
      if (int error = ReadTree(root, user, userTree)) return error;
      tree->AdoptChild(user, std::move(userTree));
    }
    return kRegSuccess;
  }
  if (root == TRootKey::Users && !UserHiveExists(target)) return kRegErrorFileNotFound;
  TRead read;
  if (int error = Read(target, read)) return error;
  if (read.key == nullptr) return kRegErrorFileNotFound;
  // A copy of the key is returned, so the caller's tree does not share nodes with the hive that
  // was read.
  tree = std::make_unique<THiveKey>(*read.key);
  return kRegSuccess;
}

int TLocalRegistryBackend::Apply(TRootKey root, const std::vector<TRegChange>& changes) {
  std::vector<std::pair<TTarget, const TRegChange*>> work;
  for (const TRegChange& change : changes) {
    TTarget target;
    if (int error = Locate(root, change.path, target)) return error;
    if (target.usersRoot) {
      // A CreateKey for HKEY_USERS itself is skipped because that key always exists; any other
      // change to it is denied.
      if (change.kind == TRegChange::TKind::CreateKey) continue;
      return kRegErrorAccessDenied;
    }
    // The owner is set before grouping, so a user file created by this call is handed to its user.
    if (target.userHive) SetUserOwner(target.file);
    work.emplace_back(std::move(target), &change);
  }
  std::size_t begin = 0;
  // Only consecutive changes are grouped, so files A, B, A give three updates. A failed group
  // returns at once, and groups applied before it stay applied.
  while (begin < work.size()) {
    // Consecutive changes of one hive file are applied under one lock, all or none.
    std::size_t end = begin + 1;
    while (end < work.size() && work[end].first.file.path == work[begin].first.file.path) ++end;
    int error =
        UpdateHiveFile(work[begin].first.file, [&](THiveKey& hive, bool existed, bool& changed) {
          for (std::size_t i = begin; i < end; ++i) {
            if (int failure = ApplyOne(work[i].first, *work[i].second, hive, existed, changed)) {
              return failure;
            }
          }
          return kRegSuccess;
        });
    if (error != kRegSuccess) return error;
    begin = end;
  }
  return kRegSuccess;
}

}  // namespace quenlar
