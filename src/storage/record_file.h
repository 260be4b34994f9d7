#pragma once
// Files of fixed-size records (the event log, the scan statistics file): the helpers over the
// file interface, the locked append shared by every writer, and the replace-by-rename used by
// the writers that rewrite a whole file. Every helper takes the file operations it works
// through, so tests can make any one of them fail.
//
// Coordination: every writer takes an exclusive flock on the file. A rewrite replaces the file
// by renaming a new one over it while holding that lock, so a writer that was waiting for the
// lock re-checks that its descriptor still names the file at the path and otherwise opens the
// path again. No append is lost and no record is torn.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "storage/record_files.h"

namespace quenlar::record_file {

// Owns a descriptor and closes it through the file operations that opened it (without them,
// with close(2)).
class TFileHandle {
 public:
  TFileHandle() = default;
  explicit TFileHandle(int fd) : fd_(fd) {}
  TFileHandle(TRecordFiles& files, int fd) : files_(&files), fd_(fd) {}
  TFileHandle(TFileHandle&& other) noexcept : files_(other.files_), fd_(other.Release()) {}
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
  TRecordFiles* files_ = nullptr;
  int fd_ = -1;
};

// Appends `record` (its whole size is one record) as the next record of `file`, creating the
// file when it is missing, and returns the sequence number it was given. The caller sets
// everything but the sequence number, a signed 64-bit value at offset 0 that is written here:
// 0 when the file did not exist (it then appears at the path already holding this record),
// 1 when it was empty, otherwise the last whole record's number + 1 (wrapping). The record is
// written after the last whole record, so an incomplete tail is overwritten, and a failed
// write is cut off again. Raises EInOutError naming the file when it cannot be created,
// opened, read or written; the records already in the file are never discarded.
std::int64_t AppendFixedRecord(TRecordFiles& files, const std::filesystem::path& file,
                               std::span<std::uint8_t> record);

// Opens the existing file at `path` with `flags` (never creating it) and takes the flock
// `lockOp`. Because a rewrite replaces the file and a clear deletes it, a descriptor whose
// lock was granted after that happened names a stale file: it is dropped and the path opened
// again. Returns an invalid handle with errno set when the file cannot be opened or locked, or
// its status read; on success `info` describes the locked file.
TFileHandle OpenLocked(TRecordFiles& files, const std::filesystem::path& path, int flags,
                       int lockOp, struct stat& info);

// True when `fd` still names the file at `path` (same device and inode, not unlinked);
// `opened` receives the descriptor's file status.
bool NamesFileAtPath(TRecordFiles& files, int fd, const std::filesystem::path& path,
                     struct stat& opened);

// Creates a new empty file with a unique name, ".<file name>.<pid>.<n>.tmp", in the folder of
// `path` (mode 0666 less the umask). Returns an invalid handle with errno set on failure.
TFileHandle CreateTempBeside(TRecordFiles& files, const std::filesystem::path& path,
                             std::filesystem::path& tempPath);

// The process id in `name` when it is the name CreateTempBeside gives a temporary file for
// `path` (".<file name>.<pid>.<n>.tmp"); false for any other name.
bool TempFileOwner(const std::string& name, const std::filesystem::path& path, pid_t& pid);

// Removes the temporary files that CreateTempBeside made for `path` in processes that no
// longer exist: a process killed in the middle of a rewrite leaves its copy behind. A file of
// a living process, this one included, or of a process that cannot be asked, stays. Returns
// how many were removed; never raises. Sweepers of one file should hold its exclusive lock,
// so that no two of them race for a name whose process id has been reused meanwhile.
std::size_t RemoveDeadTempFiles(TRecordFiles& files, const std::filesystem::path& path);

enum class TReplaceResult {
  Replaced,
  NoTempFile,  // the folder refused the temporary file; errno says why
  Failed,      // writing or renaming failed; errno says why
};

// Replaces `file`, described by `info` and locked exclusively by the caller, with a new file
// that `fill` writes (it gets the descriptor of the empty new file and returns false with
// errno set on failure). The new file takes the old one's mode (and owner, when the process
// may set it), is flushed to disk and renamed over the old one; on any failure the old file is
// left as it was and the temporary file removed (a process that stops midway leaves it for
// RemoveDeadTempFiles).
TReplaceResult ReplaceFile(TRecordFiles& files, const std::filesystem::path& file,
                           const struct stat& info, const std::function<bool(int fd)>& fill);

// Flushes the folder entry of `path` so a rename or link survives a crash; best effort.
void SyncParentFolder(TRecordFiles& files, const std::filesystem::path& path);
void SyncParentFolder(const std::filesystem::path& path);

// The system's text for an errno value.
std::string ErrnoText(int error);

// "<what> "<file>". <system text>" as EInOutError.
[[noreturn]] void RaiseFileError(const char* what, const std::filesystem::path& file, int error);

}  // namespace quenlar::record_file
