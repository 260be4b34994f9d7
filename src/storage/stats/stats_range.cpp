#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>

#include "platform/files/local_path.h"
#include "storage/record_file.h"
#include "storage/stats/stats_log.h"
#include "storage/stats/stats_record.h"
#include "storage/stats/stats_time.h"

namespace quenlar {

namespace {

using record_file::TFileHandle;

thread_local std::size_t recordsRead = 0;

constexpr off_t kRecordBytes = static_cast<off_t>(kStatsRecordSize);
// Below this many candidates the search walks record by record.
constexpr off_t kWalkRecords = 10;
constexpr off_t kChunkRecords = 1024;

// Records compare by the second they fall in, so a record in the same second as a bound
// counts as inside the range. A time stamp that is no date-time sorts before everything.
std::int64_t SecondOf(TDateTime time) {
  std::int64_t ms = 0;
  if (!stats_detail::ToLinearMs(time, ms)) return std::numeric_limits<std::int64_t>::min();
  return stats_detail::FloorDiv(ms, 1000);
}

class TRecordSource {
 public:
  TRecordSource(TRecordFiles& files, int fd, off_t count) : files_(files), fd_(fd), count_(count) {}
  off_t Count() const { return count_; }

  // False on a read failure.
  bool Read(off_t index, TStatsRecordBytes& record) const {
    ++recordsRead;
    return files_.ReadAt(fd_, record.data(), record.size(), index * kRecordBytes);
  }

  bool SecondAt(off_t index, std::int64_t& second) const {
    TStatsRecordBytes record;
    if (!Read(index, record)) return false;
    second = SecondOf(StatsRecordTime(record.data()));
    return true;
  }

  // The first index in [0, count] whose record lies after `wanted` (`inclusive`: at or after).
  // Halving jumps narrow the candidates in the direction of the wanted time; the last few
  // are walked one by one.
  bool FirstAfter(std::int64_t wanted, bool inclusive, off_t& found) const {
    off_t low = 0;
    off_t high = count_;
    auto after = [&](off_t index, bool& result) {
      std::int64_t second = 0;
      if (!SecondAt(index, second)) return false;
      result = inclusive ? second >= wanted : second > wanted;
      return true;
    };
    while (high - low > kWalkRecords) {
      const off_t middle = low + (high - low) / 2;
      bool isAfter = false;
      if (!after(middle, isAfter)) return false;
      if (isAfter) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    for (; low < high; ++low) {
      bool isAfter = false;
      if (!after(low, isAfter)) return false;
      if (isAfter) break;
    }
    found = low;
    return true;
  }

 private:
  TRecordFiles& files_;
  int fd_;
  off_t count_;
};

// The samples, or nothing when a read fails; `corrupt` when the last record lacks its marker.
std::vector<TzsQuenlarServerStats> ReadRange(TRecordFiles& files, const std::filesystem::path& file,
                                             TDateTime start, TDateTime end, bool& corrupt) {
  std::vector<TzsQuenlarServerStats> samples;
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  if (!stats_detail::ToLinearMs(start, startMs) || !stats_detail::ToLinearMs(end, endMs)) {
    return samples;
  }
  TFileHandle stats(files, files.Open(file, O_RDONLY, 0));
  if (!stats.Valid()) return samples;
  // A shared lock keeps a record being appended from being read half written; the file an
  // averaging renames into place is not seen until the next call. A file system without
  // flock is read unlocked.
  files.Lock(stats.Get(), LOCK_SH);
  struct stat info {};
  if (!files.Status(stats.Get(), info)) return samples;
  const TRecordSource source(files, stats.Get(), info.st_size / kRecordBytes);  // whole records
  if (source.Count() == 0) return samples;

  TStatsRecordBytes last;
  if (!source.Read(source.Count() - 1, last)) return samples;
  if (StatsRecordMarker(last.data()) != kStatsRecordMarker) {
    corrupt = true;
    return samples;
  }

  off_t first = 0;
  off_t afterEnd = 0;
  if (!source.FirstAfter(stats_detail::FloorDiv(startMs, 1000), true, first)) return samples;
  if (first >= source.Count()) return samples;  // starts after the last sample
  if (!source.FirstAfter(stats_detail::FloorDiv(endMs, 1000), false, afterEnd)) return samples;
  if (afterEnd == 0) return samples;  // ends before the first sample
  // At least the sample at the start, even when the range lies between two samples.
  const off_t stop = std::max(afterEnd, first + 1);

  samples.reserve(static_cast<std::size_t>(stop - first));
  std::vector<std::uint8_t> buffer;
  for (off_t at = first; at < stop; at += kChunkRecords) {
    const off_t n = std::min(kChunkRecords, stop - at);
    buffer.resize(static_cast<std::size_t>(n * kRecordBytes));
    recordsRead += static_cast<std::size_t>(n);
    if (!files.ReadAt(stats.Get(), buffer.data(), buffer.size(), at * kRecordBytes)) {
      samples.clear();
      return samples;
    }
    for (off_t i = 0; i < n; ++i)
      samples.push_back(DecodeStatsRecord(buffer.data() + i * kRecordBytes));
  }
  return samples;
}

}  // namespace

std::vector<TzsQuenlarServerStats> ReadStatsRange(const std::string& path, TDateTime start,
                                                  TDateTime end) {
  return ReadStatsRange(path, start, end, PosixRecordFiles());
}

std::vector<TzsQuenlarServerStats> ReadStatsRange(const std::string& path, TDateTime start,
                                                  TDateTime end, TRecordFiles& files) {
  recordsRead = 0;
  bool corrupt = false;
  try {
    const std::filesystem::path file = ToLocalPath(path);
    std::vector<TzsQuenlarServerStats> samples = ReadRange(files, file, start, end, corrupt);
    if (!corrupt) return samples;
  } catch (...) {
    return {};
  }
  throw EStatsFileCorrupt("The statistics file \"" + path +
                          "\" is corrupt: its last record lacks the record marker.");
}

std::size_t LastStatsRecordsRead() {
  return recordsRead;
}

}  // namespace quenlar
