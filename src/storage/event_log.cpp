#include "storage/event_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
using record_file::OpenLocked;
using record_file::ReadAt;
using record_file::ReplaceFile;
using record_file::SystemErrorText;
using record_file::TFileHandle;
using record_file::TReplaceResult;

namespace {

constexpr off_t kRecordBytes = static_cast<off_t>(kEventRecordSize);

// The fallback of a truncation when the folder does not let us create the replacement but the
// log itself is writable: move the kept records to the front and cut the file, all under the
// lock the caller holds. Not crash-safe as the replacement is, hence only the fallback.
void ShrinkInPlace(const std::filesystem::path& file, const struct stat& info, off_t start,
                   off_t size) {
  TFileHandle log(::open(file.c_str(), O_RDWR | O_CLOEXEC));
  struct stat opened {};
  if (!log.Valid() || ::fstat(log.Get(), &opened) != 0 || opened.st_dev != info.st_dev ||
      opened.st_ino != info.st_ino) {
    return;
  }
  // Forward copy from a later offset to offset 0 never overwrites bytes still to be read.
  if (CopyRange(log.Get(), start, size, log.Get()) && ::ftruncate(log.Get(), size) == 0) {
    ::fsync(log.Get());
  }
}

}  // namespace

std::int64_t AppendEventRecord(const TzsEventRecord& record, const std::string& path) {
  const std::filesystem::path file = ToLocalPath(path);
  TEventRecordBytes bytes = EncodeEventRecord(record);
  PutLE<std::uint32_t>(bytes.data() + kEventMarkerOffset, kEventRecordMarker);
  static_assert(kEventSequenceOffset == 0, "the shared append writes the sequence at offset 0");
  return record_file::AppendFixedRecord(file, bytes);
}

void TruncateEventLog(std::int64_t keep, const std::string& path) {
  try {
    if (keep < 0) return;
    const std::filesystem::path file = ToLocalPath(path);
    // The exclusive lock holds appenders back until the replacement is in place; they then
    // notice that their descriptor names the old file and reopen the path.
    struct stat info {};
    TFileHandle log = OpenLocked(file, O_RDONLY, LOCK_EX, info);
    if (!log.Valid()) return;
    // Copies left by truncations that were killed midway; ours and live ones stay.
    record_file::RemoveDeadTempFiles(file);
    const off_t count = info.st_size / kRecordBytes;
    const bool partialTail = info.st_size % kRecordBytes != 0;
    if (info.st_size == 0 || count < keep) return;
    if (count == keep && !partialTail) return;

    // Whole records only: the newest `keep` of them, without an incomplete tail.
    const off_t start = (count - static_cast<off_t>(keep)) * kRecordBytes;
    const off_t size = static_cast<off_t>(keep) * kRecordBytes;
    const TReplaceResult replaced =
        ReplaceFile(file, info, [&](int out) { return CopyRange(log.Get(), start, size, out); });
    if (replaced == TReplaceResult::NoTempFile && (errno == EACCES || errno == EPERM)) {
      ShrinkInPlace(file, info, start, size);
    }
  } catch (...) {
    // Truncation is housekeeping; a failure leaves the log as it was.
  }
}

int ReadEventLog(int max, TzsEventArray& events, const std::string& path) {
  events.clear();
  if (max <= 0) return 0;
  bool corrupt = false;
  try {
    const std::filesystem::path file = ToLocalPath(path);
    TFileHandle log(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!log.Valid()) return 0;
    // A shared lock keeps a record being appended from being read half written. A file
    // system without flock is read unlocked.
    while (::flock(log.Get(), LOCK_SH) != 0 && errno == EINTR) {
    }
    struct stat info {};
    if (::fstat(log.Get(), &info) != 0) return 0;
    const off_t count = info.st_size / kRecordBytes;
    if (count == 0) return 0;

    std::vector<std::uint8_t> buffer(kEventRecordSize);
    if (!ReadAt(log.Get(), buffer.data(), kEventRecordSize, 0)) return 0;
    corrupt = EventRecordMarker(buffer.data()) != kEventRecordMarker;

    const off_t wanted = std::min<off_t>(count, max);
    constexpr off_t kChunkRecords = 1024;
    events.reserve(static_cast<std::size_t>(wanted));
    for (off_t first = count - wanted; !corrupt && first < count; first += kChunkRecords) {
      const off_t n = std::min(kChunkRecords, count - first);
      buffer.resize(static_cast<std::size_t>(n * kRecordBytes));
      if (!ReadAt(log.Get(), buffer.data(), buffer.size(), first * kRecordBytes)) {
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
  std::filesystem::path file;
  try {
    file = ToLocalPath(path);
  } catch (const Exception& error) {
    throw EInOutError("Clear log failed : " + error.Message());
  }
  // Under the lock, so a truncation in progress cannot bring the old records back by renaming
  // its copy into place after the delete.
  struct stat info {};
  TFileHandle log = OpenLocked(file, O_RDONLY, LOCK_EX, info);
  if (!log.Valid() && errno == ENOENT) return;
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
    throw EInOutError("Clear log failed : " + SystemErrorText(errno));
  }
}

void ExportEventLog(const std::string& path, const std::string& target) {
  auto fail = [](int error) { throw EInOutError("Save failed : " + SystemErrorText(error)); };
  std::filesystem::path from;
  std::filesystem::path to;
  try {
    from = ToLocalPath(path);
    to = ToLocalPath(target);
  } catch (const Exception& error) {
    throw EInOutError("Save failed : " + error.Message());
  }
  TFileHandle source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!source.Valid()) fail(errno);
  // A shared lock gives a copy of whole records even while writers are busy.
  while (::flock(source.Get(), LOCK_SH) != 0 && errno == EINTR) {
  }
  struct stat info {};
  if (::fstat(source.Get(), &info) != 0) fail(errno);
  struct stat existing {};
  if (::stat(to.c_str(), &existing) == 0 && existing.st_dev == info.st_dev &&
      existing.st_ino == info.st_ino) {
    return;  // Exporting onto itself: truncating the target would destroy the log.
  }
  TFileHandle out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!out.Valid()) fail(errno);
  if (!CopyRange(source.Get(), 0, info.st_size, out.Get())) fail(errno);
  if (!out.Close()) fail(errno);
}

}  // namespace quenlar
