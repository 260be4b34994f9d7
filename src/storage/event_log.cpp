#include "storage/event_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/files/local_path.h"
#include "storage/event_log_file.h"
#include "storage/record_file.h"
#include "util/byte_order.h"

namespace quenlar {

using event_log_detail::CopyRange;
using record_file::ErrnoText;
using record_file::OpenLocked;
using record_file::ReplaceFile;
using record_file::TFileHandle;
using record_file::TReplaceResult;

namespace {

constexpr off_t kRecordBytes = static_cast<off_t>(kEventRecordSize);

// The fallback of a truncation when the folder does not let us create the replacement but the
// log itself is writable: move the kept records to the front and cut the file, all under the
// lock the caller holds. Not crash-safe as the replacement is, hence only the fallback.
void ShrinkInPlace(TRecordFiles& files, const std::filesystem::path& file, const struct stat& info,
                   off_t start, off_t size) {
  TFileHandle log(files, files.Open(file, O_RDWR, 0));
  struct stat opened {};
  if (!log.Valid() || !files.Status(log.Get(), opened) || opened.st_dev != info.st_dev ||
      opened.st_ino != info.st_ino) {
    return;
  }
  // Forward copy from a later offset to offset 0 never overwrites bytes still to be read.
  if (CopyRange(files, log.Get(), start, size, log.Get()) && files.Truncate(log.Get(), size)) {
    files.Sync(log.Get());
  }
}

}  // namespace

std::int64_t AppendEventRecord(const TzsEventRecord& record, const std::string& path) {
  return AppendEventRecord(record, path, PosixRecordFiles());
}

std::int64_t AppendEventRecord(const TzsEventRecord& record, const std::string& path,
                               TRecordFiles& files) {
  const std::filesystem::path file = ToLocalPath(path);
  TEventRecordBytes bytes = EncodeEventRecord(record);
  PutLE<std::uint32_t>(bytes.data() + kEventMarkerOffset, kEventRecordMarker);
  static_assert(kEventSequenceOffset == 0, "the shared append writes the sequence at offset 0");
  return record_file::AppendFixedRecord(files, file, bytes);
}

void TruncateEventLog(std::int64_t keep, const std::string& path) {
  TruncateEventLog(keep, path, PosixRecordFiles());
}

void TruncateEventLog(std::int64_t keep, const std::string& path, TRecordFiles& files) {
  try {
    if (keep < 0) return;
    const std::filesystem::path file = ToLocalPath(path);
    // The exclusive lock holds appenders back until the replacement is in place; they then
    // notice that their descriptor names the old file and reopen the path.
    struct stat info {};
    TFileHandle log = OpenLocked(files, file, O_RDONLY, LOCK_EX, info);
    if (!log.Valid()) return;
    // Copies left by truncations that were killed midway; ours and live ones stay.
    record_file::RemoveDeadTempFiles(files, file);
    const off_t count = info.st_size / kRecordBytes;
    const bool partialTail = info.st_size % kRecordBytes != 0;
    if (info.st_size == 0 || count < keep) return;
    if (count == keep && !partialTail) return;

    // Whole records only: the newest `keep` of them, without an incomplete tail.
    const off_t start = (count - static_cast<off_t>(keep)) * kRecordBytes;
    const off_t size = static_cast<off_t>(keep) * kRecordBytes;
    const TReplaceResult replaced = ReplaceFile(
        files, file, info, [&](int out) { return CopyRange(files, log.Get(), start, size, out); });
    if (replaced == TReplaceResult::NoTempFile && (errno == EACCES || errno == EPERM)) {
      ShrinkInPlace(files, file, info, start, size);
    }
  } catch (...) {
    // Truncation is housekeeping; a failure leaves the log as it was.
  }
}

int ReadEventLog(int max, TzsEventArray& events, const std::string& path) {
  return ReadEventLog(max, events, path, PosixRecordFiles());
}

int ReadEventLog(int max, TzsEventArray& events, const std::string& path, TRecordFiles& files) {
  events.clear();
  if (max <= 0) return 0;
  bool corrupt = false;
  try {
    const std::filesystem::path file = ToLocalPath(path);
    TFileHandle log(files, files.Open(file, O_RDONLY, 0));
    if (!log.Valid()) return 0;
    // A shared lock keeps a record being appended from being read half written. A file
    // system without flock is read unlocked.
    files.Lock(log.Get(), LOCK_SH);
    struct stat info {};
    if (!files.Status(log.Get(), info)) return 0;
    const off_t count = info.st_size / kRecordBytes;
    if (count == 0) return 0;

    std::vector<std::uint8_t> buffer(kEventRecordSize);
    if (!files.ReadAt(log.Get(), buffer.data(), kEventRecordSize, 0)) return 0;
    corrupt = EventRecordMarker(buffer.data()) != kEventRecordMarker;

    const off_t wanted = std::min<off_t>(count, max);
    constexpr off_t kChunkRecords = 1024;
    events.reserve(static_cast<std::size_t>(wanted));
    for (off_t first = count - wanted; !corrupt && first < count; first += kChunkRecords) {
      const off_t n = std::min(kChunkRecords, count - first);
      buffer.resize(static_cast<std::size_t>(n * kRecordBytes));
      if (!files.ReadAt(log.Get(), buffer.data(), buffer.size(), first * kRecordBytes)) {
        events.clear();
        return 0;
      }
      for (off_t i = 0; i < n; ++i) {
        const std::uint8_t* at = buffer.data() + i * kRecordBytes;
        if (EventRecordMarker(at) != kEventRecordMarker) {
          corrupt = true;
          break;
        }
        events.push_back(DecodeEventRecord(at));
      }
    }
  } catch (...) {
    events.clear();
    return 0;
  }
  if (corrupt) {
    events.clear();
    throw EEventLogCorrupt(kEventLogCorruptMessage);
  }
  return static_cast<int>(events.size());
}

void ClearEventLog(const std::string& path) {
  ClearEventLog(path, PosixRecordFiles());
}

void ClearEventLog(const std::string& path, TRecordFiles& files) {
  std::filesystem::path file;
  try {
    file = ToLocalPath(path);
  } catch (const Exception& error) {
    throw EInOutError("Clear log failed : " + error.Message());
  }
  // Under the lock, so a truncation in progress cannot bring the old records back by renaming
  // its copy into place after the delete.
  struct stat info {};
  TFileHandle log = OpenLocked(files, file, O_RDONLY, LOCK_EX, info);
  if (!log.Valid() && errno == ENOENT) return;
  if (!files.Remove(file) && errno != ENOENT) {
    throw EInOutError("Clear log failed : " + ErrnoText(errno));
  }
  record_file::SyncParentFolder(files, file);
}

void ExportEventLog(const std::string& path, const std::string& target) {
  ExportEventLog(path, target, PosixRecordFiles());
}

void ExportEventLog(const std::string& path, const std::string& target, TRecordFiles& files) {
  auto fail = [](int error) { throw EInOutError("Save failed : " + ErrnoText(error)); };
  std::filesystem::path from;
  std::filesystem::path to;
  try {
    from = ToLocalPath(path);
    to = ToLocalPath(target);
  } catch (const Exception& error) {
    throw EInOutError("Save failed : " + error.Message());
  }
  TFileHandle source(files, files.Open(from, O_RDONLY, 0));
  if (!source.Valid()) fail(errno);
  // A shared lock gives a copy of whole records even while writers are busy.
  files.Lock(source.Get(), LOCK_SH);
  struct stat info {};
  if (!files.Status(source.Get(), info)) fail(errno);
  struct stat existing {};
  if (files.PathStatus(to, existing) && existing.st_dev == info.st_dev &&
      existing.st_ino == info.st_ino) {
    return;  // Exporting onto itself: truncating the target would destroy the log.
  }
  TFileHandle out(files, files.Open(to, O_WRONLY | O_CREAT | O_TRUNC, 0666));
  if (!out.Valid()) fail(errno);
  if (!CopyRange(files, source.Get(), 0, info.st_size, out.Get())) fail(errno);
  if (!out.Close()) fail(errno);
}

}  // namespace quenlar
