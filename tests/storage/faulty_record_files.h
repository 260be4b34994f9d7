#pragma once
// Record-file operations that fail on purpose, and the checks every fault test of the event log
// and the statistics file makes on the folder a faulty run leaves behind.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/record_files.h"

namespace quenlar::test {

// Forwards to the local file system. The operation numbered `failAt` (from 1; 0: none) fails
// with errno `error`, and with `crash` every later one too, as if the program had died there.
// A failing write first writes half of its bytes, as a write cut short does; a failing close
// still releases the descriptor, as the system does (and a dead program's locks go with it).
// For one thread at a time.
class TFaultyRecordFiles : public TRecordFiles {
 public:
  explicit TFaultyRecordFiles(long failAt = 0, bool crash = false, int error = EIO);

  // Starts counting again.
  void Arm(long failAt, bool crash, int error = EIO);
  // Whether the armed fault was reached.
  bool Triggered() const { return failAt_ > 0 && count_ >= failAt_; }
  // The kind of the operation that failed first (see Trace); empty when none did.
  std::string FaultKind() const { return Triggered() ? trace_[failAt_ - 1] : std::string(); }
  // The operations since Arm, by kind: "open", "create" (an open that may create), "close",
  // "lock", "stat", "read", "write", "truncate", "sync", "chmod", "chown", "link", "rename",
  // "remove", "list".
  const std::vector<std::string>& Trace() const { return trace_; }

  int Open(const std::filesystem::path& path, int flags, mode_t mode) override;
  bool Close(int fd) override;
  bool Lock(int fd, int lockOp) override;
  bool Status(int fd, struct stat& info) override;
  bool PathStatus(const std::filesystem::path& path, struct stat& info) override;
  bool ReadAt(int fd, void* data, std::size_t size, off_t offset) override;
  bool WriteAt(int fd, const void* data, std::size_t size, off_t offset) override;
  bool Truncate(int fd, off_t size) override;
  bool Sync(int fd) override;
  bool SetMode(int fd, mode_t mode) override;
  bool SetOwner(int fd, uid_t owner, gid_t group) override;
  bool Link(const std::filesystem::path& from, const std::filesystem::path& to) override;
  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  bool Remove(const std::filesystem::path& path) override;
  bool ListFiles(const std::filesystem::path& folder, std::vector<std::string>& names) override;

 private:
  // Counts the operation; true (errno set) when it is to fail.
  bool Fails(const char* kind);
  bool Failed();

  TRecordFiles& real_;
  long failAt_;
  bool crash_;
  int error_;
  long count_ = 0;
  std::vector<std::string> trace_;
};

// The 1-based number of the first operation of `kind` in `trace`; 0 when there is none.
long FirstOperation(const std::vector<std::string>& trace, const std::string& kind);

// Runs `run` with operations that fail at 1, 2, ... (with `crash`: and stop there) until a run
// no longer reaches the fault, and returns how many runs met one. `run` prepares the files,
// calls the function under test through `files` and checks what it left.
long ForEachFault(bool crash, const std::function<void(TFaultyRecordFiles& files)>& run);

// A file's bytes, or nothing when it is missing.
std::optional<std::string> FileState(const std::filesystem::path& file);

// `bytes` without an incomplete record at its end.
std::string WholeRecords(const std::string& bytes, std::size_t recordSize);

// The names of the entries of `folder` besides `file`, except the temporary copies of `file`
// that this process made when `files` stopped it or made it fail to remove them: a writer
// that fails cleans up after itself, one that stops leaves only its temporary copies.
std::vector<std::string> StrayFiles(const std::filesystem::path& folder,
                                    const std::filesystem::path& file,
                                    const TFaultyRecordFiles& files, bool crash);

// Renames this process's temporary copies of `file` as if `pid` had made them: what a killed
// writer leaves. Returns how many there were.
int HandTempFilesTo(pid_t pid, const std::filesystem::path& file);

// The number of entries in `folder`.
std::size_t EntryCount(const std::filesystem::path& folder);

}  // namespace quenlar::test
