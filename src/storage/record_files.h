#pragma once
// The file operations of the record files (the event log, the scan statistics file), behind one
// narrow interface so that tests can make any single operation fail or stop the writer there.
// The methods are the POSIX calls the writers use, on real descriptors: a method returns false
// (Open: -1) with errno set on failure and never raises. Implementations are safe to call from
// several threads at once.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace quenlar {

class TRecordFiles {
 public:
  virtual ~TRecordFiles() = default;

  // open(2) with O_CLOEXEC added; `mode` applies when `flags` holds O_CREAT.
  virtual int Open(const std::filesystem::path& path, int flags, mode_t mode) = 0;
  // Releases the descriptor whatever the result; false when the system reported an error.
  virtual bool Close(int fd) = 0;
  // flock(2), retried on EINTR.
  virtual bool Lock(int fd, int lockOp) = 0;
  virtual bool Status(int fd, struct stat& info) = 0;
  // stat(2) of the path, following symbolic links.
  virtual bool PathStatus(const std::filesystem::path& path, struct stat& info) = 0;
  // Whole-buffer positional I/O, retried on EINTR and short transfers; ReadAt fails with EIO
  // when the file ends early.
  virtual bool ReadAt(int fd, void* data, std::size_t size, off_t offset) = 0;
  virtual bool WriteAt(int fd, const void* data, std::size_t size, off_t offset) = 0;
  virtual bool Truncate(int fd, off_t size) = 0;
  virtual bool Sync(int fd) = 0;
  virtual bool SetMode(int fd, mode_t mode) = 0;
  virtual bool SetOwner(int fd, uid_t owner, gid_t group) = 0;
  virtual bool Link(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual bool Remove(const std::filesystem::path& path) = 0;
  // The names of the regular files in `folder` (symbolic links are not followed).
  virtual bool ListFiles(const std::filesystem::path& folder, std::vector<std::string>& names) = 0;
};

// The local file system; one instance for the process.
TRecordFiles& PosixRecordFiles();

}  // namespace quenlar
