#include "storage/stats/stats_average.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>

#include "platform/files/local_path.h"
#include "storage/record_file.h"
#include "storage/stats/stats_log.h"
#include "storage/stats/stats_record.h"
#include "storage/stats/stats_time.h"
#include "util/byte_order.h"
#include "util/rounding.h"

namespace quenlar::stats_detail {

namespace {

// Nearest whole number to sum / count, halves to the even neighbour, exact for any sum.
std::uint64_t MeanHalfEven(std::uint64_t sum, std::uint64_t count) {
  const std::uint64_t quotient = sum / count;
  const std::uint64_t twiceRest = (sum % count) * 2;
  if (twiceRest > count) return quotient + 1;
  if (twiceRest < count) return quotient;
  return quotient + (quotient & 1);
}

// The running sums of one hour bucket: any number of samples, no per-sample storage.
class TBucket {
 public:
  void Open(std::int64_t timeMs) {
    // The hour centred on a full hour: from hh-1:30:00.000 to hh:29:59.999.
    start_ =
        FloorDiv(timeMs - kMSecsPerHalfHour, kMSecsPerHour) * kMSecsPerHour + kMSecsPerHalfHour;
    end_ = start_ + kMSecsPerHour - 1;
    count_ = 0;
    bytes_.fill(0);
    words_.fill(0);
    longs_.fill(0);
    singles_.fill(0);
  }

  bool Contains(std::int64_t timeMs) const { return start_ <= timeMs && timeMs <= end_; }
  bool Empty() const { return count_ == 0; }

  void Add(const std::uint8_t* record) {
    for (std::size_t i = 0; i < kStatsBytesCount; ++i) bytes_[i] += record[kStatsBytesOffset + i];
    for (std::size_t i = 0; i < kStatsWordsCount; ++i) {
      words_[i] += GetLE<std::uint16_t>(record + kStatsWordsOffset + 2 * i);
    }
    for (std::size_t i = 0; i < kStatsLongsCount; ++i) {
      longs_[i] += GetLE<std::uint32_t>(record + kStatsLongsOffset + 4 * i);
    }
    for (std::size_t i = 0; i < kStatsSinglesCount; ++i) {
      singles_[i] += GetLE<float>(record + kStatsSinglesOffset + 4 * i);
    }
    // Averaged records keep the last member's number, so appends go on counting from it.
    sequence_ = GetLE<std::int64_t>(record + kStatsSequenceOffset);
    ++count_;
  }

  TStatsRecordBytes Average() const {
    TStatsRecordBytes out{};
    std::uint8_t* at = out.data();
    PutLE<std::int64_t>(at + kStatsSequenceOffset, sequence_);
    PutLE<std::uint32_t>(at + kStatsMarkerOffset, kStatsRecordMarker);
    // Stamped with the full hour inside the bucket.
    PutLE<double>(at + kStatsTimeOffset,
                  FromLinearMs(FloorDiv(end_, kMSecsPerHour) * kMSecsPerHour));
    for (std::size_t i = 0; i < kStatsBytesCount; ++i) {
      at[kStatsBytesOffset + i] = static_cast<std::uint8_t>(MeanHalfEven(bytes_[i], count_));
    }
    for (std::size_t i = 0; i < kStatsWordsCount; ++i) {
      PutLE<std::uint16_t>(at + kStatsWordsOffset + 2 * i,
                           static_cast<std::uint16_t>(MeanHalfEven(words_[i], count_)));
    }
    for (std::size_t i = 0; i < kStatsLongsCount; ++i) {
      PutLE<std::uint32_t>(at + kStatsLongsOffset + 4 * i,
                           static_cast<std::uint32_t>(MeanHalfEven(longs_[i], count_)));
    }
    for (std::size_t i = 0; i < kStatsSinglesCount; ++i) {
      PutLE<float>(at + kStatsSinglesOffset + 4 * i,
                   static_cast<float>(singles_[i] / static_cast<double>(count_)));
    }
    return out;
  }

 private:
  std::int64_t start_ = 0;
  std::int64_t end_ = 0;
  std::uint64_t count_ = 0;
  std::int64_t sequence_ = 0;
  std::array<std::uint64_t, kStatsBytesCount> bytes_{};
  std::array<std::uint64_t, kStatsWordsCount> words_{};
  std::array<std::uint64_t, kStatsLongsCount> longs_{};
  std::array<double, kStatsSinglesCount> singles_{};
};

// Writes output records over the input as it goes: every output record stands for at least
// one input record already consumed, so the write position never passes the read position.
class TInPlaceOutput {
 public:
  explicit TInPlaceOutput(std::vector<std::uint8_t>& records) : records_(records) {}

  void Put(const std::uint8_t* record) {
    std::uint8_t* slot = records_.data() + written_ * kStatsRecordSize;
    if (std::memcmp(slot, record, kStatsRecordSize) != 0) {
      std::memmove(slot, record, kStatsRecordSize);
      changed_ = true;
    }
    ++written_;
  }

  void Finish() {
    if (written_ * kStatsRecordSize != records_.size()) changed_ = true;
    records_.resize(written_ * kStatsRecordSize);
  }
  bool Changed() const { return changed_; }

 private:
  std::vector<std::uint8_t>& records_;
  std::size_t written_ = 0;
  bool changed_ = false;
};

std::string RecordProblem(std::size_t index, const char* problem) {
  std::string text = "record ";
  text.append(std::to_string(index)).append(" ").append(problem);
  return text;
}

// The records' times on the millisecond scale, once they are known to be sound. Times may
// step back: local time repeats an hour each autumn, and an unset time stamp is day 0.
bool CheckRecords(const std::vector<std::uint8_t>& records, std::vector<std::int64_t>& times,
                  std::string& why) {
  const std::size_t count = records.size() / kStatsRecordSize;
  times.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* record = records.data() + i * kStatsRecordSize;
    if (StatsRecordMarker(record) != kStatsRecordMarker) {
      why = RecordProblem(i, "lacks the record marker");
      return false;
    }
    if (!ToLinearMs(StatsRecordTime(record), times[i])) {
      why = RecordProblem(i, "has an invalid time stamp");
      return false;
    }
  }
  return true;
}

// The averaging reads the records before the limit up to the first one at or after it, and
// keeps only those at or after it from there on: a record before the limit further on would
// be lost. `split` is that first index (or the count).
bool FindSplit(const std::vector<std::int64_t>& times, std::int64_t limit, std::size_t& split,
               std::string& why) {
  split = 0;
  while (split < times.size() && times[split] < limit) ++split;
  for (std::size_t i = split + 1; i < times.size(); ++i) {
    if (times[i] < limit) {
      why = RecordProblem(i, "lies before the averaging limit but follows record ");
      why.append(std::to_string(split))
          .append(", which lies at or after it; averaging would drop it")
          .append(" (records out of time order)");
      return false;
    }
  }
  return true;
}

}  // namespace

bool AverageStatsRecords(std::vector<std::uint8_t>& records, TDateTime cutOff, bool& changed,
                         std::string& why) {
  changed = false;
  std::int64_t cutOffMs = 0;
  if (!ToLinearMs(cutOff, cutOffMs)) {
    why = "invalid cut-off date";
    return false;
  }
  if (records.size() % kStatsRecordSize != 0) {
    why = "the length is not a multiple of ";
    why.append(std::to_string(kStatsRecordSize));
    return false;
  }
  // Refused before anything is written: averaging foreign records, or records that the
  // passes would drop, loses samples.
  std::vector<std::int64_t> times;
  if (!CheckRecords(records, times, why)) return false;
  // The end of the bucket of the cut-off's own hour.
  const std::int64_t limit = cutOffMs + kMSecsPerHalfHour - 1;
  std::size_t split = 0;
  if (!FindSplit(times, limit, split, why)) return false;

  // A record outside the open bucket, earlier or later, closes it and opens its own: the hour
  // that local time repeats in autumn gives a second average of that hour.
  const std::size_t count = times.size();
  TInPlaceOutput output(records);
  TBucket bucket;
  bool open = false;
  std::size_t next = 0;
  for (; next < split; ++next) {
    const std::uint8_t* record = records.data() + next * kStatsRecordSize;
    const std::int64_t time = times[next];
    if (!open && FloorDiv(time, kMSecsPerHour) * kMSecsPerHour == time) {
      output.Put(record);  // averaged by an earlier run
      continue;
    }
    // Zero time stamps (around 30 December 1899) never join a bucket.
    if (open && RoundHalfEven(StatsRecordTime(record)) != 0 && bucket.Contains(time)) {
      bucket.Add(record);
      continue;
    }
    if (open && !bucket.Empty()) output.Put(bucket.Average().data());
    bucket.Open(time);
    open = true;
    bucket.Add(record);
  }
  if (open && !bucket.Empty()) output.Put(bucket.Average().data());
  // From the split on, every record lies at or after the limit.
  for (; next < count; ++next) output.Put(records.data() + next * kStatsRecordSize);
  output.Finish();
  changed = output.Changed();
  return true;
}

}  // namespace quenlar::stats_detail

namespace quenlar {

namespace {

// `"file" left unchanged: reason`, or `what "file". system text`.
std::string FileProblem(const std::filesystem::path& file, const std::string& reason) {
  std::string text = "\"";
  text.append(file.string()).append("\" left unchanged: ").append(reason);
  return text;
}

std::string FileError(const char* what, const std::filesystem::path& file, int error) {
  std::string text = what;
  text.append(" \"").append(file.string()).append("\". ").append(record_file::ErrnoText(error));
  return text;
}

}  // namespace

bool AverageStatsBefore(const std::string& path, TDateTime cutOff, std::string& why) {
  return AverageStatsBefore(path, cutOff, why, PosixRecordFiles());
}

bool AverageStatsBefore(const std::string& path, TDateTime cutOff, std::string& why,
                        TRecordFiles& files) {
  using namespace record_file;
  why.clear();
  try {
    const std::filesystem::path file = ToLocalPath(path);
    auto fail = [&](const char* what, int error) {
      why = FileError(what, file, error);
      return false;
    };
    // The lock the appenders take, held until the replacement is in place; an append waiting
    // for it then finds its descriptor names the old file and appends to the new one.
    struct stat info {};
    TFileHandle locked = OpenLocked(files, file, O_RDONLY, LOCK_EX, info);
    if (!locked.Valid()) {
      if (errno == ENOENT) return true;
      return fail("Cannot open file", errno);
    }
    // Copies left by averagings that were killed midway; ours and live ones stay.
    RemoveDeadTempFiles(files, file);
    if (info.st_size == 0) return true;
    if (info.st_size % static_cast<off_t>(kStatsRecordSize) != 0) {
      why = FileProblem(file, "its length " + std::to_string(info.st_size) +
                                  " is not a multiple of " + std::to_string(kStatsRecordSize));
      return false;
    }
    std::vector<std::uint8_t> records(static_cast<std::size_t>(info.st_size));
    if (!files.ReadAt(locked.Get(), records.data(), records.size(), 0)) {
      return fail("Cannot read file", errno);
    }
    bool changed = false;
    std::string reason;
    if (!stats_detail::AverageStatsRecords(records, cutOff, changed, reason)) {
      why = FileProblem(file, reason);
      return false;
    }
    if (!changed) return true;
    // Written whole to a new file and renamed over the old one: a failure at any point leaves
    // the previous contents.
    const TReplaceResult replaced = ReplaceFile(files, file, info, [&](int out) {
      return files.WriteAt(out, records.data(), records.size(), 0);
    });
    if (replaced != TReplaceResult::Replaced) return fail("Cannot write file", errno);
    return true;
  } catch (const std::exception& error) {
    why = error.what();
    return false;
  } catch (...) {
    why = "unknown error";
    return false;
  }
}

}  // namespace quenlar
