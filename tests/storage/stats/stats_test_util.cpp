/*
 * Builds statistics samples, records and files for tests out of small integers, and reads files
 * back into samples. NumberedSample derives its fields from one number, RecordOf stamps a sequence
 * number and the marker before encoding, and WriteSamples chains the two so that record i carries
 * i as both its number and its sequence number. FileSamples and TimesOf go the other way. Files
 * pass through WriteBytes and FileBytes as whole byte strings.
 */
#include "stats_test_util.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "util/byte_order.h"
#include "util/date_time.h"

namespace quenlar::test {

TDateTime At(int year, int month, int day, int hour, int minute, int second, int msec) {
  return EncodeDateTime(year, month, day, hour, minute, second, msec);
}

TzsQuenlarServerStats NumberedSample(TDateTime time, int number) {
  TzsQuenlarServerStats sample;
  sample.TimeStamp = time;
  TzsDatabaseStats& db = sample.Database;
  // Taking the number modulo 101 keeps the share in 0..100, so its complement 100 - percent also
  // stays in range; for example, number 105 gives 4 and 96.
  const auto percent = static_cast<std::uint8_t>(number % 101);
  db.StorageUtilisationPerc = percent;
  db.ServerStorageUtilisationPerc = static_cast<std::uint8_t>(100 - percent);
  db.WksXPPerc = static_cast<std::uint8_t>(number % 7);
  db.CPUx64Perc = static_cast<std::uint8_t>(number % 13);
  // The cast keeps the number modulo 65536, so 65537 gives a count of 1.
  db.ComputerCount = static_cast<std::uint16_t>(number);
  db.ComputersOnline = static_cast<std::uint16_t>(number / 2);
  db.ServerCount = static_cast<std::uint16_t>(number % 50);
  db.TotalStorageGB = static_cast<float>(number) * 0.5f;
  db.InstallCount = static_cast<float>(number) * 4.0f;
  sample.AvgPingMS = static_cast<std::uint16_t>(number % 200);
  // Dividing by a power of two keeps the value exact; for example, number 40 gives 16 / 64 = 0.25
  // days.
  sample.ScanDurationDays = static_cast<float>(number % 24) / 64.0f;
  return sample;
}

TStatsRecordBytes RecordOf(const TzsQuenlarServerStats& sample, std::int64_t sequence) {
  // Works on a copy so the caller's sample is unchanged, and the marker is always
  // kStatsRecordMarker whatever the sample held.
  TzsQuenlarServerStats stored = sample;
  stored.SequenceNumber = sequence;
  stored.Marker = kStatsRecordMarker;
  return EncodeStatsRecord(stored);
}

std::string BytesOf(const TStatsRecordBytes& record) {
  return std::string(reinterpret_cast<const char*>(record.data()), record.size());
}

void WriteSamples(const std::filesystem::path& file, const std::vector<TDateTime>& times) {
  std::string bytes;
  for (std::size_t i = 0; i < times.size(); ++i) {
    const auto number = static_cast<int>(i);
    bytes += BytesOf(RecordOf(NumberedSample(times[i], number), number));
  }
  WriteBytes(file, bytes);
}

std::vector<TzsQuenlarServerStats> FileSamples(const std::filesystem::path& file) {
  const std::string bytes = FileBytes(file);
  std::vector<TzsQuenlarServerStats> samples;
  // Only whole records are decoded and a trailing partial record is skipped: with 300 bytes and
  // 140-byte records, offsets 0 and 140 are decoded and 280 stops because 420 > 300.
  for (std::size_t at = 0; at + kStatsRecordSize <= bytes.size(); at += kStatsRecordSize) {
    samples.push_back(DecodeStatsRecord(reinterpret_cast<const std::uint8_t*>(bytes.data() + at)));
  }
  return samples;
}

std::vector<TDateTime> TimesOf(const std::vector<TzsQuenlarServerStats>& samples) {
  std::vector<TDateTime> times;
  for (const TzsQuenlarServerStats& sample : samples) times.push_back(sample.TimeStamp);
  return times;
}

}  // namespace quenlar::test
