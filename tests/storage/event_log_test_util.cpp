/*
 * Builds log files for the tests. NumberedRecord derives every field from one number, and
 * WriteRecords appends the encoded records to a file. FileSequences reads the sequence numbers
 * back from the raw bytes, so a test can check a file without ReadEventLog.
 */
#include "event_log_test_util.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "util/byte_order.h"

namespace quenlar::test {

TzsEventRecord NumberedRecord(std::int64_t number) {
  TzsEventRecord record;
  record.SequenceNumber = number;
  // Levels cycle through 0 to 7, all named levels. For example, number 13 gives level 5, time
  // 45000.013 and computer "PC-3".
  record.Level = static_cast<std::int32_t>(number % 8);
  record.Time = 45000.0 + static_cast<double>(number) / 1000.0;
  record.Message = "event " + std::to_string(number);
  record.Computer = "PC-" + std::to_string(number % 10);
  record.Program = "Skarvo.exe";
  record.Procedure = "TTest.Numbered";
  // A valid marker, so the reader accepts these records.
  record.Marker = kEventRecordMarker;
  return record;
}

void WriteRecords(const std::filesystem::path& file, std::int64_t first, int count) {
  // Opened for appending, so records already in the file are kept and a count of 0 still creates
  // an empty file.
  std::ofstream out(file, std::ios::binary | std::ios::app);
  for (int i = 0; i < count; ++i) {
    const TEventRecordBytes bytes = EncodeEventRecord(NumberedRecord(first + i));
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  ASSERT_TRUE(out.good());
}

std::vector<std::int64_t> FileSequences(const std::filesystem::path& file) {
  const std::string bytes = FileBytes(file);
  std::vector<std::int64_t> sequences;
  // Steps one whole record at a time and stops before an incomplete tail; each sequence number is
  // the record's first eight bytes, read little-endian.
  for (std::size_t at = 0; at + kEventRecordSize <= bytes.size(); at += kEventRecordSize) {
    sequences.push_back(GetLE<std::int64_t>(reinterpret_cast<const std::uint8_t*>(&bytes[at])));
  }
  return sequences;
}

std::vector<std::int64_t> Range(std::int64_t first, std::int64_t count) {
  std::vector<std::int64_t> values;
  // A count of zero or below gives an empty list.
  for (std::int64_t i = 0; i < count; ++i) values.push_back(first + i);
  return values;
}

}  // namespace quenlar::test
