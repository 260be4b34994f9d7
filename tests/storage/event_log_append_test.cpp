/*
 * Tests AppendEventRecord on a log of fixed-size records. It gives the new record the number after
 * the last whole record in the file and sets the log's marker, then writes it right after that
 * record, so any incomplete tail is overwritten. Files are built with the fixture's WriteRecords,
 * AppendBytes and NumberedRecord and read back with FileBytes and FileSequences. The edges are
 * pinned down: a missing file starts at 0, an empty one at 1, the number wraps after INT64_MAX,
 * and an unopenable path, read-only file or missing folder raises EInOutError.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "event_log_test_util.h"
#include "storage/event_log.h"

namespace quenlar {
namespace {

using test::EventLogTest;
using test::FileBytes;
using test::FileSequences;
using test::Range;

using EventLogAppendTest = EventLogTest;

// With no file, the first record gets 0, and the stored bytes decode to the caller's record with
// only Marker changed.
TEST_F(EventLogAppendTest, MissingFileIsCreatedStartingAtZero) {
  const TzsEventRecord record = MakeEventRecord("first", 6, 45000.5, "Skarvo.exe", "Main", "PC");
  EXPECT_EQ(AppendEventRecord(record, LogPath()), 0);

  const std::string bytes = FileBytes(LogFile());
  ASSERT_EQ(bytes.size(), kEventRecordSize);
  TzsEventRecord expected = record;
  expected.Marker = kEventRecordMarker;
  EXPECT_EQ(DecodeEventRecord(reinterpret_cast<const std::uint8_t*>(bytes.data())), expected);
  // Nothing is left behind besides the log itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), 1);
}

// An existing but empty file starts at 1, not 0; only a missing file starts at 0.
TEST_F(EventLogAppendTest, EmptyFileStartsAtOne) {
  std::ofstream(LogFile()).close();
  EXPECT_EQ(AppendEventRecord(test::NumberedRecord(77), LogPath()), 1);
  EXPECT_EQ(FileSequences(LogFile()), Range(1, 1));
}

TEST_F(EventLogAppendTest, ContinuesFromTheLastRecord) {
  test::WriteRecords(LogFile(), 0, 42);  // the last one is 41
  EXPECT_EQ(AppendEventRecord(test::NumberedRecord(0), LogPath()), 42);
  EXPECT_EQ(AppendEventRecord(test::NumberedRecord(0), LogPath()), 43);
  // Range(start, count): here records 0 through 43.
  EXPECT_EQ(FileSequences(LogFile()), Range(0, 44));
}

// Keeping only the newest record, 41, leaves a one-record file, yet the next append still gets 42,
// because the number comes from the last record and not from the file size.
TEST_F(EventLogAppendTest, ContinuesAfterATruncationRemovedOlderRecords) {
  test::WriteRecords(LogFile(), 0, 42);
  TruncateEventLog(1, LogPath());
  ASSERT_EQ(FileSequences(LogFile()), Range(41, 1));
  EXPECT_EQ(AppendEventRecord(test::NumberedRecord(0), LogPath()), 42);
  EXPECT_EQ(FileSequences(LogFile()), Range(41, 2));
}

// Records 1000, 1001 and 1002 are followed by 1003, though the file holds only three.
TEST_F(EventLogAppendTest, SequenceFollowsTheLastRecordNotTheCount) {
  test::WriteRecords(LogFile(), 1000, 3);
  EXPECT_EQ(AppendEventRecord(test::NumberedRecord(0), LogPath()), 1003);
}

TEST_F(EventLogAppendTest, SetsMarkerAndKeepsTheOtherFields) {
  test::WriteRecords(LogFile(), 5, 1);
  TzsEventRecord record = MakeEventRecord("disk full", 2, 45123.75, "Ostrend", "TSvc.Run", "");
  record.SequenceNumber = 999;  // assigned by the append, not taken from the caller
  record.Marker = 0x12345678;
  AppendEventRecord(record, LogPath());

  const std::string bytes = FileBytes(LogFile());
  ASSERT_EQ(bytes.size(), 2 * kEventRecordSize);
  const TzsEventRecord stored =
      DecodeEventRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kEventRecordSize);
  TzsEventRecord expected = record;
  // The only record was 5, so the new one gets 6 whatever the caller set.
  expected.SequenceNumber = 6;
  expected.Marker = kEventRecordMarker;
  EXPECT_EQ(stored, expected);
}

// The 100-byte tail sits where record 3 goes; the append writes over it, so the file ends at
// exactly four whole records and the first three are byte for byte as before.
TEST_F(EventLogAppendTest, IncompleteTailIsOverwritten) {
  test::WriteRecords(LogFile(), 0, 3);
  const std::string before = FileBytes(LogFile());
  test::AppendBytes(LogFile(), std::string(100, '\x7F'));

  EXPECT_EQ(AppendEventRecord(test::NumberedRecord(0), LogPath()), 3);
  const std::string after = FileBytes(LogFile());
  ASSERT_EQ(after.size(), 4 * kEventRecordSize);
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_EQ(FileSequences(LogFile()), Range(0, 4));
}

// A file of 551 bytes holding no whole record is treated like the empty file above: the record
// gets 1, and the partial bytes are replaced by one whole record.
TEST_F(EventLogAppendTest, FileOfOnlyAnIncompleteRecordCountsAsEmpty) {
  test::AppendBytes(LogFile(), std::string(551, '\x01'));
  EXPECT_EQ(AppendEventRecord(test::NumberedRecord(0), LogPath()), 1);
  EXPECT_EQ(FileBytes(LogFile()).size(), kEventRecordSize);
}

// The record after INT64_MAX gets INT64_MIN, computed without signed overflow.
TEST_F(EventLogAppendTest, SequenceWrapsWithoutUndefinedBehaviour) {
  TzsEventRecord last = test::NumberedRecord(0);
  last.SequenceNumber = INT64_MAX;
  const TEventRecordBytes bytes = EncodeEventRecord(last);
  test::AppendBytes(LogFile(), std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(AppendEventRecord(test::NumberedRecord(0), LogPath()), INT64_MIN);
}

// A directory at the log path cannot be opened as a file; the error names the path, and the
// directory is left alone.
TEST_F(EventLogAppendTest, UnopenableFileRaisesNamingIt) {
  std::filesystem::create_directory(LogFile());  // exists, but is no file
  try {
    AppendEventRecord(test::NumberedRecord(0), LogPath());
    FAIL() << "no error raised";
  } catch (const EInOutError& error) {
    EXPECT_NE(error.Message().find(LogFile().string()), std::string::npos) << error.Message();
  }
  EXPECT_TRUE(std::filesystem::is_directory(LogFile()));
}

// After chmod 0444 the append must raise inside RunWithFilePermissionsEnforced, and the file's
// bytes stay as they were.
TEST_F(EventLogAppendTest, ReadOnlyFileKeepsItsRecords) {
  test::WriteRecords(LogFile(), 0, 5);
  const std::string before = FileBytes(LogFile());
  ASSERT_EQ(::chmod(LogFile().c_str(), 0444), 0);
  ASSERT_TRUE(test::RunWithFilePermissionsEnforced(
      [&] { EXPECT_THROW(AppendEventRecord(test::NumberedRecord(0), LogPath()), EInOutError); }));
  EXPECT_EQ(FileBytes(LogFile()), before);
}

// The append raises instead of creating the missing folder.
TEST_F(EventLogAppendTest, MissingFolderRaises) {
  const std::string path = Dir().string() + "\\missing\\Skarvo.evt";
  EXPECT_THROW(AppendEventRecord(test::NumberedRecord(0), path), EInOutError);
  EXPECT_FALSE(std::filesystem::exists(Dir() / "missing"));
}

}  // namespace
}  // namespace quenlar
