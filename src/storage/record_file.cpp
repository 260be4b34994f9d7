#include "storage/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

#include "util/byte_order.h"
#include "util/exception.h"

namespace quenlar::record_file {

namespace {

// Creates the missing file so that it appears at the path already holding its first record
// (sequence 0): the record is written to a temporary file that is then linked into place.
// Linking fails when another writer created the file meanwhile (Exists: the caller appends to
// it) or when the file system has no hard links (NoLinks: the caller creates it directly).
enum class TCreateResult { Created, Exists, NoLinks };

TCreateResult CreateWithFirstRecord(TRecordFiles& files, const std::filesystem::path& file,
                                    std::span<std::uint8_t> record) {
  std::filesystem::path temp;
  TFileHandle out = CreateTempBeside(files, file, temp);
  if (!out.Valid()) RaiseFileError("Cannot create file", file, errno);
  PutLE<std::int64_t>(record.data(), 0);
  // Flushed before it gets its name, so the file never appears without its record.
  if (!files.WriteAt(out.Get(), record.data(), record.size(), 0) || !files.Sync(out.Get()) ||
      !out.Close()) {
    int error = errno;
    files.Remove(temp);
    RaiseFileError("Cannot write file", file, error);
  }
  const bool linked = files.Link(temp, file);
  int error = errno;
  files.Remove(temp);
  if (linked) return TCreateResult::Created;
  if (error == EEXIST) return TCreateResult::Exists;
  if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS ||
      error == EMLINK) {
    return TCreateResult::NoLinks;
  }
  RaiseFileError("Cannot create file", file, error);
}

// A decimal number as std::to_string writes it: digits only, no leading zero, at most `max`.
bool ParseDecimal(std::string_view text, std::uint64_t max, std::uint64_t& value) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  value = 0;
  for (char digit : text) {
    if (digit < '0' || digit > '9') return false;
    const auto next = static_cast<std::uint64_t>(digit - '0');
    if (value > (max - next) / 10) return false;
    value = value * 10 + next;
  }
  return true;
}

// Writes the record as the next record of the locked, open file described by `info`.
// `created` means this writer has just created the file, which then starts at sequence 0
// instead of 1.
std::int64_t AppendLocked(TRecordFiles& files, TFileHandle& out, const struct stat& info,
                          const std::filesystem::path& file, std::span<std::uint8_t> record,
                          bool created) {
  const auto recordBytes = static_cast<off_t>(record.size());
  const off_t count = info.st_size / recordBytes;
  std::uint64_t next = created ? 0 : 1;
  if (count > 0) {
    std::uint8_t last[sizeof(std::int64_t)];
    if (!files.ReadAt(out.Get(), last, sizeof last, (count - 1) * recordBytes)) {
      RaiseFileError("Cannot read file", file, errno);
    }
    next = static_cast<std::uint64_t>(GetLE<std::int64_t>(last)) + 1;  // wraps, never UB
  }
  const auto sequence = static_cast<std::int64_t>(next);
  PutLE<std::int64_t>(record.data(), sequence);
  if (!files.WriteAt(out.Get(), record.data(), record.size(), count * recordBytes)) {
    int error = errno;
    // Leave no torn record behind; the whole records before it are untouched.
    if (!files.Truncate(out.Get(), info.st_size)) {
      // Nothing more to do: the next append overwrites an incomplete tail anyway.
    }
    RaiseFileError("Cannot write file", file, error);
  }
  if (!out.Close()) RaiseFileError("Cannot write file", file, errno);
  return sequence;
}

}  // namespace

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    files_ = other.files_;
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
  if (files_ != nullptr) return files_->Close(fd);
  // Linux releases the descriptor even when close reports EINTR; never retry.
  return ::close(fd) == 0 || errno == EINTR;
}

std::int64_t AppendFixedRecord(TRecordFiles& files, const std::filesystem::path& file,
                               std::span<std::uint8_t> record) {
  if (record.size() < sizeof(std::int64_t)) {
    throw EInOutError("Record too short for \"" + file.string() + "\"");
  }
  for (;;) {
    struct stat info {};
    TFileHandle out = OpenLocked(files, file, O_RDWR, LOCK_EX, info);
    if (out.Valid()) return AppendLocked(files, out, info, file, record, false);
    if (errno != ENOENT) RaiseFileError("Cannot open file", file, errno);

    switch (CreateWithFirstRecord(files, file, record)) {
      case TCreateResult::Created:
        SyncParentFolder(files, file);
        return 0;
      case TCreateResult::Exists:
        continue;
      case TCreateResult::NoLinks:
        break;
    }
    // A file system without hard links: create exclusively, then append under the lock.
    TFileHandle created(files, files.Open(file, O_RDWR | O_CREAT | O_EXCL, 0666));
    if (!created.Valid()) {
      if (errno == EEXIST) continue;
      RaiseFileError("Cannot create file", file, errno);
    }
    if (!files.Lock(created.Get(), LOCK_EX)) RaiseFileError("Cannot lock file", file, errno);
    if (!NamesFileAtPath(files, created.Get(), file, info)) continue;
    return AppendLocked(files, created, info, file, record, true);
  }
}

bool NamesFileAtPath(TRecordFiles& files, int fd, const std::filesystem::path& path,
                     struct stat& opened) {
  struct stat named {};
  if (!files.Status(fd, opened) || opened.st_nlink == 0) return false;
  if (!files.PathStatus(path, named)) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

TFileHandle OpenLocked(TRecordFiles& files, const std::filesystem::path& path, int flags,
                       int lockOp, struct stat& info) {
  for (;;) {
    TFileHandle file(files, files.Open(path, flags, 0));
    if (!file.Valid()) return file;
    if (!files.Lock(file.Get(), lockOp)) {
      int error = errno;
      file.Close();
      errno = error;
      return TFileHandle();
    }
    if (NamesFileAtPath(files, file.Get(), path, info)) return file;
    // Replaced or deleted while we waited for the lock: go again with the current file.
  }
}

TFileHandle CreateTempBeside(TRecordFiles& files, const std::filesystem::path& path,
                             std::filesystem::path& tempPath) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = ".";
    name.append(path.filename().string()).append(".").append(std::to_string(::getpid()));
    name.append(".").append(std::to_string(counter.fetch_add(1))).append(".tmp");
    tempPath = path.parent_path() / name;
    int fd = files.Open(tempPath, O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) return TFileHandle(files, fd);
    if (errno != EEXIST) return TFileHandle();
  }
  errno = EEXIST;
  return TFileHandle();
}

bool TempFileOwner(const std::string& name, const std::filesystem::path& path, pid_t& pid) {
  const std::string prefix = "." + path.filename().string() + ".";
  constexpr std::string_view kSuffix = ".tmp";
  std::string_view rest = name;
  if (rest.size() <= prefix.size() + kSuffix.size() || !rest.starts_with(prefix) ||
      !rest.ends_with(kSuffix)) {
    return false;
  }
  rest = rest.substr(prefix.size(), rest.size() - prefix.size() - kSuffix.size());
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return false;
  std::uint64_t owner = 0;
  std::uint64_t counter = 0;
  if (!ParseDecimal(rest.substr(0, dot), std::numeric_limits<pid_t>::max(), owner) ||
      !ParseDecimal(rest.substr(dot + 1), std::numeric_limits<unsigned>::max(), counter)) {
    return false;
  }
  // 0 would name our own process group in kill().
  if (owner == 0) return false;
  pid = static_cast<pid_t>(owner);
  return true;
}

std::size_t RemoveDeadTempFiles(TRecordFiles& files, const std::filesystem::path& path) {
  std::size_t removed = 0;
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::vector<std::string> names;
  if (!files.ListFiles(folder, names)) return 0;
  for (const std::string& name : names) {
    pid_t owner = 0;
    if (!TempFileOwner(name, path, owner)) continue;
    // Only "no such process" proves the owner gone; EPERM means it lives under another user.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    if (files.Remove(folder / name)) ++removed;
  }
  return removed;
}

TReplaceResult ReplaceFile(TRecordFiles& files, const std::filesystem::path& file,
                           const struct stat& info, const std::function<bool(int fd)>& fill) {
  std::filesystem::path temp;
  TFileHandle out = CreateTempBeside(files, file, temp);
  if (!out.Valid()) return TReplaceResult::NoTempFile;
  bool ok = fill(out.Get());
  if (ok) {
    // Keep the file's permissions and owner; the owner may only be kept by a privileged user.
    ok = files.SetMode(out.Get(), info.st_mode & 07777);
    if (ok && !files.SetOwner(out.Get(), info.st_uid, info.st_gid)) {
      // Not privileged: the file stays owned by the rewriting user.
    }
  }
  ok = ok && files.Sync(out.Get());
  ok = out.Close() && ok;
  ok = ok && files.Rename(temp, file);
  if (!ok) {
    int error = errno;
    files.Remove(temp);
    errno = error;
    return TReplaceResult::Failed;
  }
  SyncParentFolder(files, file);
  return TReplaceResult::Replaced;
}

void SyncParentFolder(TRecordFiles& files, const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  TFileHandle dir(files, files.Open(folder, O_RDONLY | O_DIRECTORY, 0));
  if (dir.Valid()) files.Sync(dir.Get());
}

void SyncParentFolder(const std::filesystem::path& path) {
  SyncParentFolder(PosixRecordFiles(), path);
}

std::string ErrnoText(int error) {
  return std::system_category().message(error);
}

void RaiseFileError(const char* what, const std::filesystem::path& file, int error) {
  throw EInOutError(std::string(what) + " \"" + file.string() + "\". " + ErrnoText(error));
}

}  // namespace quenlar::record_file
