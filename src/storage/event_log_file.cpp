#include "storage/event_log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <vector>

namespace quenlar::event_log_detail {

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

TFileHandle::~TFileHandle() {
  Close();
}

int TFileHandle::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

bool TFileHandle::Close() {
  if (fd_ < 0) return true;
  int fd = Release();
  // Linux releases the descriptor even when close reports EINTR; never retry.
  return ::close(fd) == 0 || errno == EINTR;
}

bool NamesFileAtPath(int fd, const std::filesystem::path& path, struct stat& opened) {
  struct stat named {};
  if (::fstat(fd, &opened) != 0 || opened.st_nlink == 0) return false;
  if (::stat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

TFileHandle OpenLocked(const std::filesystem::path& path, int flags, int lockOp,
                       struct stat& info) {
  for (;;) {
    TFileHandle file(::open(path.c_str(), flags | O_CLOEXEC));
    if (!file.Valid()) return file;
    int rc;
    do {
      rc = ::flock(file.Get(), lockOp);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      int error = errno;
      file.Close();
      errno = error;
      return TFileHandle();
    }
    if (NamesFileAtPath(file.Get(), path, info)) return file;
    // Replaced or deleted while we waited for the lock: go again with the current file.
  }
}

TFileHandle CreateTempBeside(const std::filesystem::path& path, std::filesystem::path& tempPath) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = ".";
    name.append(path.filename().string()).append(".").append(std::to_string(::getpid()));
    name.append(".").append(std::to_string(counter.fetch_add(1))).append(".tmp");
    tempPath = path.parent_path() / name;
    int fd = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return TFileHandle(fd);
    if (errno != EEXIST) return TFileHandle();
  }
  errno = EEXIST;
  return TFileHandle();
}

bool ReadAt(int fd, void* data, std::size_t size, off_t offset) {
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

bool WriteAt(int fd, const void* data, std::size_t size, off_t offset) {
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

bool CopyRange(int from, off_t offset, off_t size, int to) {
  // Whole records per chunk, so an interrupted copy never splits one.
  std::vector<char> buffer(1900 * 552);
  off_t written = 0;
  while (written < size) {
    auto chunk = static_cast<std::size_t>(
        std::min<off_t>(size - written, static_cast<off_t>(buffer.size())));
    if (!ReadAt(from, buffer.data(), chunk, offset + written)) return false;
    if (!WriteAt(to, buffer.data(), chunk, written)) return false;
    written += static_cast<off_t>(chunk);
  }
  return true;
}

void SyncParentFolder(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  TFileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) ::fsync(dir.Get());
}

std::string SystemErrorText(int error) {
  return std::system_category().message(error);
}

}  // namespace quenlar::event_log_detail
