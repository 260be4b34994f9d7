#pragma once
// POSIX file helpers of the event log: an owning descriptor, the lock-then-verify open that
// keeps writers on the file currently at the path, and temporary files beside the log.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace quenlar::event_log_detail {

class TFileHandle {
 public:
  TFileHandle() = default;
  explicit TFileHandle(int fd) : fd_(fd) {}
  TFileHandle(TFileHandle&& other) noexcept : fd_(other.Release()) {}
  TFileHandle& operator=(TFileHandle&& other) noexcept;
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  ~TFileHandle();

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release();
  // Closes now; returns false (errno set) when the system reports an error on close.
  bool Close();

 private:
  int fd_ = -1;
};

// Opens the existing file at `path` with `flags` (never creating it) and takes the flock
// `lockOp`. Because a truncation replaces the file and a clear deletes it, a descriptor whose
// lock was granted after that happened names a stale file: it is dropped and the path opened
// again. Returns an invalid handle with errno set when the file cannot be opened; on success
// `info` describes the locked file.
TFileHandle OpenLocked(const std::filesystem::path& path, int flags, int lockOp, struct stat& info);

// True when `fd` still names the file at `path` (same device and inode, not unlinked);
// `opened` receives the descriptor's file status.
bool NamesFileAtPath(int fd, const std::filesystem::path& path, struct stat& opened);

// Creates a new empty file with a unique name in the folder of `path` (mode 0666 less the
// umask). Returns an invalid handle with errno set on failure.
TFileHandle CreateTempBeside(const std::filesystem::path& path, std::filesystem::path& tempPath);

// Whole-buffer positional I/O, retrying on EINTR and short transfers. ReadAt fails (errno
// EIO when the file ended early) unless all bytes were read.
bool ReadAt(int fd, void* data, std::size_t size, off_t offset);
bool WriteAt(int fd, const void* data, std::size_t size, off_t offset);

// Copies `size` bytes from `offset` of `from` to the start of `to` (which may be `from`
// itself: the copy runs forward).
bool CopyRange(int from, off_t offset, off_t size, int to);

// Flushes the folder entry of `path` so a rename or link survives a crash.
void SyncParentFolder(const std::filesystem::path& path);

std::string SystemErrorText(int error);

}  // namespace quenlar::event_log_detail
