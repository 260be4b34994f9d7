/*
 * Checks ReadEventLog against log files built byte by byte by the test helpers. It returns how
 * many records it read and fills the array with the newest `max` whole records, oldest first. A
 * missing or empty file, or a `max` of zero or below, yields nothing, and an incomplete tail is
 * skipped. A record without its marker raises EEventLogCorrupt and leaves the array empty. Each
 * table-driven test removes the log first, since WriteRecords appends to whatever file is already
 * there.
 */
#include <fstream>

#include "event_log_test_util.h"
#include "storage/event_log.h"

namespace quenlar {
namespace {

using test::EventLogTest;
using test::FileSequences;
using test::Range;

using EventLogReadTest = EventLogTest;

// Lists the sequence numbers in array order, so a whole read can be compared with a Range in one
// expectation.
std::vector<std::int64_t> Sequences(const TzsEventArray& events) {
  std::vector<std::int64_t> sequences;
  for (const TzsEventRecord& event : events) sequences.push_back(event.SequenceNumber);
  return sequences;
}

// Overwrites one byte of record `index`'s marker.
void BreakMarker(const std::filesystem::path& file, int index) {
  // Opened for both reading and writing, so the put changes one byte in place without truncating
  // the file; the file must already exist for the stream to be good.
  std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
  // Record `index` starts at index * kEventRecordSize, so this is the second byte of its marker;
  // the file keeps its size and only the marker stops matching.
  io.seekp(static_cast<std::streamoff>(index * kEventRecordSize + kEventMarkerOffset + 1));
  io.put('\0');
  // A failed ASSERT in a helper only returns from the helper; the calling test goes on with an
  // unbroken file.
  ASSERT_TRUE(io.good());
}

TEST_F(EventLogReadTest, NewestRecordsOldestFirst) {
  struct Case {
    int records;
    int max;
    std::int64_t first;
    int count;
  };
  // Each case gives the records in the file, the max asked for, the expected first sequence number
  // and the expected count. With 10 records and max 4, the read starts at 10 - 4 = 6 and returns
  // 6, 7, 8, 9.
  const Case cases[] = {
      {10, 4, 6, 4},    // the newest four
      {10, 10, 0, 10},  // exactly all
      {10, 50, 0, 10},  // more than there are: all from the start
      {1, 4000, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.records << " records, max " << c.max);
    std::filesystem::remove(LogFile());
    test::WriteRecords(LogFile(), 0, c.records);
    TzsEventArray events;
    EXPECT_EQ(ReadEventLog(c.max, events, LogPath()), c.count);
    EXPECT_EQ(Sequences(events), Range(c.first, c.count));
  }
}

TEST_F(EventLogReadTest, RecordsReadBackCompletely) {
  test::WriteRecords(LogFile(), 7, 3);
  TzsEventArray events;
  ASSERT_EQ(ReadEventLog(100, events, LogPath()), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(events[i], test::NumberedRecord(7 + i));
}

TEST_F(EventLogReadTest, NothingToRead) {
  // The array starts with three elements, so the empty result shows the read clears it rather than
  // appending to it.
  TzsEventArray events(3);
  EXPECT_EQ(ReadEventLog(10, events, LogPath()), 0);  // missing
  EXPECT_TRUE(events.empty());

  // Appending zero records creates an empty file.
  test::WriteRecords(LogFile(), 0, 0);
  EXPECT_EQ(ReadEventLog(10, events, LogPath()), 0);  // empty

  test::WriteRecords(LogFile(), 0, 2);
  // Both zero and a negative max read nothing, even though two records are there.
  EXPECT_EQ(ReadEventLog(0, events, LogPath()), 0);  // nothing asked for
  EXPECT_EQ(ReadEventLog(-1, events, LogPath()), 0);
}

TEST_F(EventLogReadTest, IncompleteTailIsNotRead) {
  test::WriteRecords(LogFile(), 0, 5);
  // 200 bytes are less than one record, so they form an incomplete tail. The newest three are then
  // counted back from the last whole record: 2, 3, 4.
  test::AppendBytes(LogFile(), std::string(200, '\x11'));
  TzsEventArray events;
  EXPECT_EQ(ReadEventLog(3, events, LogPath()), 3);
  EXPECT_EQ(Sequences(events), Range(2, 3));
  // A max above the count gives all five whole records and nothing from the tail.
  EXPECT_EQ(ReadEventLog(100, events, LogPath()), 5);
  EXPECT_EQ(Sequences(events), Range(0, 5));
}

TEST_F(EventLogReadTest, MissingMarkerIsCorruption) {
  struct Case {
    const char* name;
    int broken;  // record without marker
    int max;
  };
  // The broken record is caught whether or not it falls in the window. Record 0 is checked even
  // when max 3 covers only records 7 to 9, and record 9 is the newest one read.
  const Case cases[] = {
      {"first record, inside the window", 0, 100},
      {"first record, outside the window", 0, 3},
      {"later record", 6, 100},
      {"last record", 9, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(LogFile());
    test::WriteRecords(LogFile(), 0, 10);
    BreakMarker(LogFile(), c.broken);
    TzsEventArray events;
    // The read must throw; reaching the next line means it returned normally.
    try {
      ReadEventLog(c.max, events, LogPath());
      ADD_FAILURE() << "no error raised";
    } catch (const EEventLogCorrupt& error) {
      EXPECT_STREQ(error.what(), "The Eventlog is corrupt.  Please clear the log.");
      EXPECT_STREQ(error.ClassName(), "EEventLogCorrupt");
    }
    // After the throw the array is empty rather than partly filled.
    EXPECT_TRUE(events.empty());
  }
}

TEST_F(EventLogReadTest, DamageOutsideTheWindowIsNotScanned) {
  // Only the first record and the newest `max` records are read.
  test::WriteRecords(LogFile(), 0, 10);
  // Record 4 lies neither at the start nor among the newest three, so its broken marker goes
  // unnoticed and records 7 to 9 come back.
  BreakMarker(LogFile(), 4);
  TzsEventArray events;
  EXPECT_EQ(ReadEventLog(3, events, LogPath()), 3);
  EXPECT_EQ(Sequences(events), Range(7, 3));
}

TEST_F(EventLogReadTest, UnknownLevelIsShownAsSuch) {
  // Level 9 has no name. It is stored and read back as 9, and only EventLevelName maps it to the
  // unknown-level text. The program is "Skarvo.exe", the procedure "P" and the computer empty.
  TzsEventRecord record = MakeEventRecord("odd", 9, 45000, "Skarvo.exe", "P", "");
  AppendEventRecord(record, LogPath());
  TzsEventArray events;
  ASSERT_EQ(ReadEventLog(10, events, LogPath()), 1);
  EXPECT_EQ(events[0].Level, 9);
  EXPECT_EQ(EventLevelName(events[0].Level), "Unknown Level");
}

TEST_F(EventLogReadTest, LongTextsStoredCut) {
  std::string message;
  // 300 letters cycling through A to Z, more than the 255 a message can hold.
  for (int i = 0; i < 300; ++i) message += static_cast<char>('A' + i % 26);
  const std::string computer(70, 'c');
  // The file holds what the log call made, and a record filled by hand is cut by the writer.
  AppendEventRecord(MakeEventRecord("  " + message + "  ", 4, 45000, "Skarvo.exe", "P", computer),
                    LogPath());
  TzsEventRecord raw;
  raw.Message = message;
  raw.Computer = computer;
  // raw bypasses MakeEventRecord's trimming and cutting, so only the writer can cut its texts.
  AppendEventRecord(raw, LogPath());

  TzsEventArray events;
  ASSERT_EQ(ReadEventLog(10, events, LogPath()), 2);
  for (const TzsEventRecord& event : events) {
    // The first record's two spaces on each side are trimmed before the cut, so both records hold
    // the same first 255 letters.
    EXPECT_EQ(event.Message, message.substr(0, 255));
    EXPECT_EQ(event.Computer, computer.substr(0, 63));
  }
  // The file holds sequence numbers 0 and 1 in append order, for the hand-filled record as well as
  // the made one.
  EXPECT_EQ(FileSequences(LogFile()), Range(0, 2));
}

}  // namespace
}  // namespace quenlar
