/*
 * Wraps the POSIX record-file operations so a test can make one chosen call fail. Each call counts
 * as an operation and appends its kind to a trace. The failAt-th operation fails with errno set to
 * the given error, and in crash mode every later one fails too, so a run stops partway as a crash
 * would. Helpers then find an operation's number, run a test once per fault point and inspect what
 * the run left on disk.
 */
#include "faulty_record_files.h"

#include "fault_points.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "storage/record_file.h"

namespace quenlar::test {

TFaultyRecordFiles::TFaultyRecordFiles(long failAt, bool crash, int error)
    : real_(PosixRecordFiles()), failAt_(failAt), crash_(crash), error_(error) {}

// Also resets the count and trace, so the same object can be armed again for a new run with
// operations numbered from 1.
void TFaultyRecordFiles::Arm(long failAt, bool crash, int error) {
  failAt_ = failAt;
  crash_ = crash;
  error_ = error;
  count_ = 0;
  trace_.clear();
}

// Counts the operation before checking, so the first call is operation 1 and matches failAt 1.
bool TFaultyRecordFiles::Fails(const char* kind) {
  ++count_;
  trace_.emplace_back(kind);
  return Failed();
}

bool TFaultyRecordFiles::Failed() {
  // A failAt of 0 or below never fails. With failAt 3 and crash set, operations 3, 4, 5 and on
  // fail; without crash, only operation 3 fails.
  if (failAt_ > 0 && (count_ == failAt_ || (crash_ && count_ > failAt_))) {
    errno = error_;
    return true;
  }
  return false;
}

int TFaultyRecordFiles::Open(const std::filesystem::path& path, int flags, mode_t mode) {
  // Opens that create a file count as "create" and others as "open"; a failed one opens nothing
  // and returns -1.
  if (Fails((flags & O_CREAT) != 0 ? "create" : "open")) return -1;
  return real_.Open(path, flags, mode);
}

bool TFaultyRecordFiles::Close(int fd) {
  const bool fails = Fails("close");
  // The descriptor is really closed even when failure is reported, so an injected failure leaks no
  // descriptor.
  const bool closed = real_.Close(fd);
  if (fails) {
    // Set after the real close, which may itself change errno.
    errno = error_;
    return false;
  }
  return closed;
}

bool TFaultyRecordFiles::Lock(int fd, int lockOp) {
  return !Fails("lock") && real_.Lock(fd, lockOp);
}

bool TFaultyRecordFiles::Status(int fd, struct stat& info) {
  return !Fails("stat") && real_.Status(fd, info);
}

bool TFaultyRecordFiles::PathStatus(const std::filesystem::path& path, struct stat& info) {
  return !Fails("stat") && real_.PathStatus(path, info);
}

bool TFaultyRecordFiles::ReadAt(int fd, void* data, std::size_t size, off_t offset) {
  return !Fails("read") && real_.ReadAt(fd, data, size, offset);
}

bool TFaultyRecordFiles::WriteAt(int fd, const void* data, std::size_t size, off_t offset) {
  if (!Fails("write")) return real_.WriteAt(fd, data, size, offset);
  // Only at the fault point itself is the first half of the data written, leaving a torn record;
  // later failures in crash mode write nothing.
  if (count_ == failAt_) {
    // Cut short: the first half lands, the rest does not.
    real_.WriteAt(fd, data, size / 2, offset);
    // Set after the partial write so the real call cannot overwrite it.
    errno = error_;
  }
  return false;
}

bool TFaultyRecordFiles::Truncate(int fd, off_t size) {
  return !Fails("truncate") && real_.Truncate(fd, size);
}

bool TFaultyRecordFiles::Sync(int fd) {
  return !Fails("sync") && real_.Sync(fd);
}

bool TFaultyRecordFiles::SetMode(int fd, mode_t mode) {
  return !Fails("chmod") && real_.SetMode(fd, mode);
}

bool TFaultyRecordFiles::SetOwner(int fd, uid_t owner, gid_t group) {
  return !Fails("chown") && real_.SetOwner(fd, owner, group);
}

bool TFaultyRecordFiles::Link(const std::filesystem::path& from, const std::filesystem::path& to) {
  return !Fails("link") && real_.Link(from, to);
}

bool TFaultyRecordFiles::Rename(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
  return !Fails("rename") && real_.Rename(from, to);
}

bool TFaultyRecordFiles::Remove(const std::filesystem::path& path) {
  return !Fails("remove") && real_.Remove(path);
}

bool TFaultyRecordFiles::ListFiles(const std::filesystem::path& folder,
                                   std::vector<std::string>& names) {
  return !Fails("list") && real_.ListFiles(folder, names);
}

// Returns the 1-based position of the first operation of a kind, the same numbering as failAt, so
// the result can be passed back to fail that operation. Returns 0 when the kind never occurs,
// which as a failAt fails nothing.
long FirstOperation(const std::vector<std::string>& trace, const std::string& kind) {
  for (std::size_t i = 0; i < trace.size(); ++i) {
    if (trace[i] == kind) return static_cast<long>(i + 1);
  }
  return 0;
}

// Runs `run` with a fresh object for each fault point ForEachFaultPoint offers, and reports back
// whether that fault was reached.
long ForEachFault(bool crash, const std::function<void(TFaultyRecordFiles& files)>& run) {
  return ForEachFaultPoint(crash, [&](long failAt, bool& reached) {
    TFaultyRecordFiles files(failAt, crash);
    run(files);
    reached = files.Triggered();
  });
}

std::optional<std::string> FileState(const std::filesystem::path& file) {
  // nullopt tells a missing file apart from an empty one.
  if (!std::filesystem::exists(file)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string WholeRecords(const std::string& bytes, std::size_t recordSize) {
  // Drops a trailing incomplete record: 10 bytes with a record size of 4 keep the first 8.
  return bytes.substr(0, bytes.size() / recordSize * recordSize);
}

std::vector<std::string> StrayFiles(const std::filesystem::path& folder,
                                    const std::filesystem::path& file,
                                    const TFaultyRecordFiles& files, bool crash) {
  // A crash or a failed remove may keep this process from deleting its own temporary copy, so such
  // copies are excused only then.
  const bool mayLeaveCopies = crash || files.FaultKind() == "remove";
  std::vector<std::string> stray;
  // Every entry other than the log itself counts as stray unless excused above.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    pid_t owner = 0;
    if (entry.path() == file) continue;
    if (mayLeaveCopies && record_file::TempFileOwner(name, file, owner) && owner == ::getpid()) {
      continue;
    }
    stray.push_back(name);
  }
  return stray;
}

int HandTempFilesTo(pid_t pid, const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  std::vector<std::filesystem::path> ours;
  // Collected before renaming, so the directory is not changed while it is being iterated.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    pid_t owner = 0;
    if (record_file::TempFileOwner(entry.path().filename().string(), file, owner) &&
        owner == ::getpid()) {
      ours.push_back(entry.path());
    }
  }
  int handed = 0;
  for (const std::filesystem::path& temp : ours) {
    // New names carry `pid` and counters 0, 1, ..., so the copies now read as that process's
    // temporary files; the count of renamed files is returned.
    const std::string renamed = "." + file.filename().string() + "." + std::to_string(pid) + "." +
                                std::to_string(handed++) + ".tmp";
    std::filesystem::rename(temp, folder / renamed);
  }
  return handed;
}

std::size_t EntryCount(const std::filesystem::path& folder) {
  // Counts every entry, files and folders alike.
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace quenlar::test
