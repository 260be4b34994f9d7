#include "platform/registry/hive_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "platform/registry/hive_format.h"
#include "platform/registry/hive_key.h"
#include "platform/registry/reg_file_reader.h"
#include "platform/registry/registry_backend.h"
#include "util/display_text.h"

namespace quenlar {
namespace {

class TFd {
 public:
  explicit TFd(int fd = -1) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool Flock(int fd, int operation) {
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

int ErrorFromErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return kRegErrorAccessDenied;
    default:
      return kRegErrorIoFailed;
  }
}

struct TFileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static TFileIdentity Of(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  }
  bool operator==(const TFileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

struct TCacheEntry {
  TFileIdentity identity;
  std::shared_ptr<const THiveKey> hive;
};

std::mutex gCacheMutex;
std::unordered_map<std::string, TCacheEntry>& Cache() {
  static auto* cache = new std::unordered_map<std::string, TCacheEntry>();
  return *cache;
}

std::shared_ptr<const THiveKey> Cached(const std::string& path, const TFileIdentity& identity) {
  std::lock_guard lock(gCacheMutex);
  auto found = Cache().find(path);
  if (found == Cache().end() || !(found->second.identity == identity)) return nullptr;
  return found->second.hive;
}

void Remember(const std::string& path, const TFileIdentity& identity,
              std::shared_ptr<const THiveKey> hive) {
  std::lock_guard lock(gCacheMutex);
  Cache()[path] = {identity, std::move(hive)};
}

int WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0) {
      if (errno == EINTR) continue;
      return ErrorFromErrno(errno);
    }
    done += static_cast<std::size_t>(count);
  }
  return kRegSuccess;
}

// `name` is the file the text is from, as errors name it.
std::shared_ptr<THiveKey> Parse(const std::string& bytes, const THiveLocation& location,
                                const std::string& name) {
  auto hive = std::make_shared<THiveKey>();
  // An empty file (made by hand with touch) holds an empty hive.
  if (bytes.find_first_not_of(" \t\r\n") == std::string::npos) return hive;
  BuildHive(ParseRegText(bytes, name), location.rootName, name, *hive);
  return hive;
}

// A file that cannot be a hive is refused like one that does not parse, so it is never replaced.
[[noreturn]] void RefuseFile(const THiveLocation& location, TRegFileCheck check) {
  throw ERegistryException(EscapeControlChars(location.path.string()) + ": " +
                           RegFileCheckText(check));
}

// The file as it is now, parsed (or taken from the cache when `useCache`): `existed` false and
// an empty hive when it is missing.
int Load(const THiveLocation& location, bool useCache, std::shared_ptr<const THiveKey>& cached,
         std::shared_ptr<THiveKey>& fresh, bool& existed, struct stat& st) {
  std::string path = location.path.string();
  TFd fd(OpenRegFile(location.path));
  if (!fd.Valid()) {
    if (errno != ENOENT && errno != ENOTDIR) return ErrorFromErrno(errno);
    existed = false;
    fresh = std::make_shared<THiveKey>();
    cached = fresh;
    return kRegSuccess;
  }
  existed = true;
  if (::fstat(fd.Get(), &st) != 0) return ErrorFromErrno(errno);
  TRegFileCheck check = CheckRegFile(st);
  if (check != TRegFileCheck::Ok) RefuseFile(location, check);
  TFileIdentity identity = TFileIdentity::Of(st);
  if (useCache && (cached = Cached(path, identity))) return kRegSuccess;
  std::string bytes;
  if (int error = ReadRegFileBytes(fd.Get(), bytes, check)) return ErrorFromErrno(error);
  if (check != TRegFileCheck::Ok) RefuseFile(location, check);
  fresh = Parse(bytes, location, path);
  cached = fresh;
  if (useCache) Remember(path, identity, fresh);
  return kRegSuccess;
}

void SyncFolder(const std::filesystem::path& folder) {
  TFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) ::fsync(dir.Get());
}

// Writes `text` to a temporary file beside the hive and renames it over the hive.
int Replace(const THiveLocation& location, const std::string& text, bool existed,
            const struct stat& old) {
  std::string tempPath = location.path.string() + ".tmp.XXXXXX";
  TFd fd(::mkostemp(tempPath.data(), O_CLOEXEC));
  if (!fd.Valid()) return ErrorFromErrno(errno);
  int error = WriteAll(fd.Get(), text);
  if (error == kRegSuccess) {
    mode_t mode = existed ? (old.st_mode & 07777) : location.newMode;
    uid_t owner = existed ? old.st_uid : location.newOwner;
    gid_t group = existed ? old.st_gid : location.newGroup;
    // Keeps a user's hive owned by that user when root writes it; fails harmlessly otherwise.
    if (::geteuid() == 0 && (owner != static_cast<uid_t>(-1) || group != static_cast<gid_t>(-1))) {
      (void)!::fchown(fd.Get(), owner, group);
    }
    if (::fchmod(fd.Get(), mode) != 0 || ::fsync(fd.Get()) != 0) error = ErrorFromErrno(errno);
  }
  if (error == kRegSuccess && ::close(fd.Release()) != 0) error = ErrorFromErrno(errno);
  if (error == kRegSuccess && ::rename(tempPath.c_str(), location.path.c_str()) != 0) {
    error = ErrorFromErrno(errno);
  }
  if (error != kRegSuccess) {
    ::unlink(tempPath.c_str());
    return error;
  }
  SyncFolder(location.path.parent_path());
  return kRegSuccess;
}

}  // namespace

std::filesystem::path HiveLockPath(const std::filesystem::path& hive) {
  return hive.string() + ".lock";
}

int ReadHiveFile(const THiveLocation& location, std::shared_ptr<const THiveKey>& hive) {
  // Without a lock file no writer has run yet; the rename makes an unlocked read safe anyway.
  // O_NONBLOCK keeps a FIFO put in the lock file's place from blocking the open; flock still
  // waits for the lock.
  TFd lock(::open(HiveLockPath(location.path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (lock.Valid() && !Flock(lock.Get(), LOCK_SH)) return ErrorFromErrno(errno);
  bool existed = false;
  struct stat st {};
  std::shared_ptr<THiveKey> fresh;
  return Load(location, true, hive, fresh, existed, st);
}

int UpdateHiveFile(const THiveLocation& location, const THiveChange& change) {
  std::error_code ec;
  std::filesystem::create_directories(location.path.parent_path(), ec);
  if (ec) return ErrorFromErrno(ec.value());
  // Opened read-only so that every user who may read the hive may also take its lock.
  TFd lock(::open(HiveLockPath(location.path).c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                  0644));
  if (!lock.Valid()) return ErrorFromErrno(errno);
  if (!Flock(lock.Get(), LOCK_EX)) return ErrorFromErrno(errno);

  // Always parsed afresh: another process may have replaced the file since the cached read.
  std::shared_ptr<const THiveKey> unused;
  std::shared_ptr<THiveKey> hive;
  bool existed = false;
  struct stat st {};
  if (int error = Load(location, false, unused, hive, existed, st)) return error;
  unused.reset();
  bool changed = false;
  if (int error = change(*hive, existed, changed)) return error;
  if (!changed) return kRegSuccess;

  std::string text = FormatHive(*hive, location.rootName);
  // What is written must read back; a file this process could not parse is never written. The
  // text is not the file, so its line numbers are not given as the file's.
  std::shared_ptr<const THiveKey> written;
  try {
    written = Parse(text, location, "the changed hive");
  } catch (const ERegistryException& error) {
    throw ERegistryException(EscapeControlChars(location.path.string()) +
                             ": the change was not written, it would not read back (" +
                             error.Message() + ")");
  }
  if (int error = Replace(location, text, existed, st)) return error;
  struct stat now {};
  if (::stat(location.path.c_str(), &now) == 0) {
    Remember(location.path.string(), TFileIdentity::Of(now), std::move(written));
  }
  return kRegSuccess;
}

}  // namespace quenlar
