#pragma once
// Fixture and file helpers of the event log tests: files are built and inspected byte by byte,
// independently of the functions under test.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "storage/event_record.h"
#include "temp_dir.h"
#include "test_processes.h"

namespace quenlar::test {

// A record whose message names its number, so records can be told apart after moves.
TzsEventRecord NumberedRecord(std::int64_t number);

// Writes records with sequence numbers first .. first + count - 1 (and matching messages).
void WriteRecords(const std::filesystem::path& file, std::int64_t first, int count);
// The sequence numbers of the whole records of a file.
std::vector<std::int64_t> FileSequences(const std::filesystem::path& file);
std::vector<std::int64_t> Range(std::int64_t first, std::int64_t count);

class EventLogTest : public ::testing::Test {
 protected:
  // The log as the system names it: a folder joined with a backslash.
  std::string LogPath() const { return dir_.Path().string() + "\\Skarvo.evt"; }
  std::filesystem::path LogFile() const { return dir_.Path() / "Skarvo.evt"; }
  const std::filesystem::path& Dir() const { return dir_.Path(); }

 private:
  TTempDir dir_;
};

}  // namespace quenlar::test
