// The native store's file operations on the local file system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/files/local_path.h"
#include "storage/native/native_store_files.h"

namespace quenlar {

namespace {

// Shared by every thread in the process; each `fetch_add` yields a new suffix, so two temporary
// names from one process never repeat, and the process id in the name keeps them apart from those
// of other processes.
std::atomic<unsigned> tempCounter{0};

// Owns one descriptor and closes it on destruction. A value below zero means it holds none.
// Copying is deleted so the descriptor is closed once only.
class TDescriptor {
 public:
  explicit TDescriptor(int fd) : fd_(fd) {}
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  ~TDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Clears `fd_` before closing, so the destructor will not close the number again. The result
  // reports whether `close` succeeded, and `errno` holds the cause when it did not.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::string SystemText(int error) {
  return std::strerror(error);
}

// `write` may accept fewer bytes than asked, so the loop advances past what was written until
// nothing is left. An interrupted call is retried. Any other error returns false with `errno`
// still set for the caller. A size of zero returns true without writing.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// A rename is only durable once the folder holding the names is flushed.
void SyncFolder(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  // A bare file name has an empty parent, which means the current folder.
  if (folder.empty()) folder = ".";
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened or flushed is passed over silently, and callers still report
  // success.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// For example, "data/a.cmp" in process 42 with the counter at 0 gives "data/a.cmp.tmp42_0". The
// name stays in the same folder, so a later rename or link does not cross file systems.
std::filesystem::path TempBeside(const std::filesystem::path& file) {
  return file.string() + ".tmp" + std::to_string(::getpid()) + "_" +
         std::to_string(tempCounter.fetch_add(1));
}

// Creates a temporary file beside `file` with the permissions `file` has (or the usual ones).
int CreateTemp(const std::filesystem::path& file, std::filesystem::path& temp) {
  struct stat info {};
  // Keeps the permission and special bits of an existing file. A missing file gets 0666, which
  // `open` then narrows by the process umask.
  mode_t mode = ::stat(file.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0666;
  for (;;) {
    temp = TempBeside(file);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // `O_EXCL` refuses a name that is taken, so `EEXIST` draws the next counter value. Any other
    // failure returns -1 with `errno` set.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
}

bool Fail(std::string& error, int code) {
  error = SystemText(code);
  return false;
}

// Flushes `temp`, renames it over `file` and flushes the folder; the temporary file is gone
// afterwards whatever happens.
bool CommitTemp(TDescriptor& out, const std::filesystem::path& temp,
                const std::filesystem::path& file, std::string& error) {
  // `errno` is captured at once because `Close` may overwrite it. When both `fsync` and `close`
  // fail, the `fsync` error is the one reported.
  bool ok = ::fsync(out.Get()) == 0;
  int code = errno;
  if (!out.Close() && ok) {
    ok = false;
    code = errno;
  }
  // The rename swaps the name in one step, so readers see either the old content or the new, never
  // a partial file.
  if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return Fail(error, code);
  }
  SyncFolder(file);
  return true;
}

bool CopyBytes(const std::filesystem::path& from, const std::filesystem::path& to,
               std::string& error) {
  TDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.Valid()) return Fail(error, errno);
  std::filesystem::path temp;
  TDescriptor out(CreateTemp(to, temp));
  if (!out.Valid()) return Fail(error, errno);
  std::vector<std::uint8_t> buffer(1 << 20);
  for (;;) {
    ssize_t got = ::read(in.Get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    // At end of file `got` is 0, `WriteAll` is called with size 0 and succeeds, and only then does
    // the loop break.
    if (got < 0 || !WriteAll(out.Get(), buffer.data(), static_cast<std::size_t>(got))) {
      int code = errno;
      ::unlink(temp.c_str());
      return Fail(error, code);
    }
    if (got == 0) break;
  }
  return CommitTemp(out, temp, to, error);
}

// These errors mean a hard link cannot be made here, for example `EXDEV` across file systems or
// `EMLINK` at the link limit, so the caller falls back to copying bytes.
bool LinkNotSupported(int code) {
  return code == EPERM || code == ENOTSUP || code == EOPNOTSUPP || code == ENOSYS ||
         code == EMLINK || code == EXDEV || code == EACCES;
}

class TPosixNativeStoreFiles final : public TNativeStoreFiles {
 public:
  bool ReadFile(const std::string& path, TBytes& content, std::string& error) override {
    try {
      const std::filesystem::path file = ToLocalPath(path);
      TDescriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
      struct stat info {};
      // When `open` fails, `fstat` is skipped and `errno` still holds the error from `open`.
      if (!in.Valid() || ::fstat(in.Get(), &info) != 0) return Fail(error, errno);
      content.clear();
      // The size is only a hint: reading continues to end of file even if the file has grown.
      content.reserve(static_cast<std::size_t>(info.st_size));
      std::uint8_t buffer[1 << 16];
      for (;;) {
        ssize_t got = ::read(in.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Fail(error, errno);
        if (got == 0) break;
        content.insert(content.end(), buffer, buffer + got);
      }
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }

  bool WriteFileAtomic(const std::string& path, const TPieces& pieces,
                       std::string& error) override {
    try {
      const std::filesystem::path file = ToLocalPath(path);
      std::filesystem::path temp;
      TDescriptor out(CreateTemp(file, temp));
      if (!out.Valid()) return Fail(error, errno);
      for (const auto& piece : pieces) {
        if (!WriteAll(out.Get(), piece.data(), piece.size())) {
          int code = errno;
          ::unlink(temp.c_str());
          return Fail(error, code);
        }
      }
      return CommitTemp(out, temp, file, error);
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }

  bool CopyFileAtomic(const std::string& from, const std::string& to, std::string& error) override {
    try {
      const std::filesystem::path source = ToLocalPath(from);
      const std::filesystem::path target = ToLocalPath(to);
      // The source must be on disk before a second name refers to it.
      {
        TDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
        if (!in.Valid() || ::fsync(in.Get()) != 0) return Fail(error, errno);
      }
      struct stat sourceInfo {};
      struct stat targetInfo {};
      if (::stat(source.c_str(), &sourceInfo) != 0) return Fail(error, errno);
      // Same device and inode means the target is already another name for the source file. A
      // target that cannot be statted is not an error here.
      if (::stat(target.c_str(), &targetInfo) == 0 && sourceInfo.st_dev == targetInfo.st_dev &&
          sourceInfo.st_ino == targetInfo.st_ino) {
        return true;  // both names already share the file
      }
      const std::filesystem::path temp = TempBeside(target);
      // The new link gets a temporary name and is then renamed over the target, so the target is
      // replaced in one step.
      if (::link(source.c_str(), temp.c_str()) != 0) {
        if (LinkNotSupported(errno)) return CopyBytes(source, target, error);
        return Fail(error, errno);
      }
      if (::rename(temp.c_str(), target.c_str()) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        return Fail(error, code);
      }
      SyncFolder(target);
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }

  bool Exists(const std::string& path, bool& exists, std::string& error) override {
    try {
      const std::filesystem::path file = ToLocalPath(path);
      struct stat info {};
      if (::stat(file.c_str(), &info) == 0) {
        // Only a regular file counts. A folder or device at the path gives false, and the call
        // still succeeds.
        exists = S_ISREG(info.st_mode);
        return true;
      }
      // A missing file, or a missing folder on the way to it, means absent rather than failure.
      if (errno == ENOENT || errno == ENOTDIR) {
        exists = false;
        return true;
      }
      return Fail(error, errno);
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }

  bool Remove(const std::string& path, std::string& error) override {
    try {
      const std::filesystem::path file = ToLocalPath(path);
      if (::unlink(file.c_str()) != 0) {
        // Removing a file that is already gone counts as success, and the folder is not flushed
        // then.
        if (errno != ENOENT) return Fail(error, errno);
        return true;
      }
      SyncFolder(file);
      return true;
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }
};

}  // namespace

// This is the only way to obtain the POSIX implementation, and it is returned through the base
// interface.
std::shared_ptr<TNativeStoreFiles> MakePosixNativeStoreFiles() {
  return std::make_shared<TPosixNativeStoreFiles>();
}

}  // namespace quenlar
