// The record files' operations on the local file system.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "storage/record_files.h"

namespace quenlar {

namespace {

// Holds no state, so the one instance serves every thread.
class TPosixRecordFiles final : public TRecordFiles {
 public:
  // O_CLOEXEC keeps the descriptors out of programs started by exec; an open interrupted by a
  // signal is retried.
  int Open(const std::filesystem::path& path, int flags, mode_t mode) override {
    int fd;
    do {
      fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
  }

  bool Close(int fd) override {
    // Linux releases the descriptor even when close reports EINTR; never retry.
    return ::close(fd) == 0 || errno == EINTR;
  }

  // flock with LOCK_EX may block. A signal arriving meanwhile gives EINTR and is retried, so only
  // a real error makes locking fail.
  bool Lock(int fd, int lockOp) override {
    int rc;
    do {
      rc = ::flock(fd, lockOp);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
  }

  bool Status(int fd, struct stat& info) override { return ::fstat(fd, &info) == 0; }

  bool PathStatus(const std::filesystem::path& path, struct stat& info) override {
    return ::stat(path.c_str(), &info) == 0;
  }

  // pread may return fewer bytes than asked. With 8 bytes wanted and 5 left, the first call
  // returns 5 and the next returns 0, which is reported as EIO.
  bool ReadAt(int fd, void* data, std::size_t size, off_t offset) override {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
      ssize_t n = ::pread(fd, at, size, offset);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) {
        errno = EIO;
        return false;
      }
      at += n;
      size -= static_cast<std::size_t>(n);
      offset += n;
    }
    return true;
  }

  // Pointer and offset advance together, so a short pwrite continues exactly where it stopped.
  bool WriteAt(int fd, const void* data, std::size_t size, off_t offset) override {
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
      ssize_t n = ::pwrite(fd, at, size, offset);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      at += n;
      size -= static_cast<std::size_t>(n);
      offset += n;
    }
    return true;
  }

  bool Truncate(int fd, off_t size) override {
    int rc;
    do {
      rc = ::ftruncate(fd, size);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
  }

  bool Sync(int fd) override { return ::fsync(fd) == 0; }
  bool SetMode(int fd, mode_t mode) override { return ::fchmod(fd, mode) == 0; }
  bool SetOwner(int fd, uid_t owner, gid_t group) override {
    return ::fchown(fd, owner, group) == 0;
  }

  bool Link(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return ::link(from.c_str(), to.c_str()) == 0;
  }

  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  // unlink removes only non-directory entries, which are all the files these writers create.
  bool Remove(const std::filesystem::path& path) override { return ::unlink(path.c_str()) == 0; }

  // An error from opening or advancing the iterator ends the loop and becomes errno. An entry
  // whose type cannot be read is skipped. symlink_status keeps links from counting as regular
  // files.
  bool ListFiles(const std::filesystem::path& folder, std::vector<std::string>& names) override {
    names.clear();
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
      std::error_code typeError;
      if (std::filesystem::is_regular_file(entries->symlink_status(typeError))) {
        names.push_back(entries->path().filename().string());
      }
    }
    if (!error) return true;
    errno = error.value();
    return false;
  }
};

}  // namespace

// A function-local static is built on the first call, and C++ makes that initialisation
// thread-safe.
TRecordFiles& PosixRecordFiles() {
  static TPosixRecordFiles files;
  return files;
}

}  // namespace quenlar
