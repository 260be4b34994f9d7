// Whichever file operation of an append, a truncation, a read or a clear fails, or wherever the
// writer stops, the log holds its old or its new whole records, and the next healthy call
// works on it as usual.
#include <sys/stat.h>

#include "event_log_test_util.h"
#include "faulty_record_files.h"
#include "storage/event_log.h"
#include "util/byte_order.h"

namespace quenlar {
namespace {

using test::FileBytes;
using test::FileSequences;
using test::FileState;
using test::ForEachFault;
using test::Range;
using test::TFaultyRecordFiles;

class EventLogFaultsTest : public test::EventLogTest {
 protected:
  void SetUp() override {
    deadPid_ = test::EndedProcessId();
    ASSERT_GT(deadPid_, 0);
  }

  // An empty folder holding `records` numbered from 0 and an incomplete tail of `tail` bytes.
  void Prepare(int records, std::size_t tail) {
    for (const auto& entry : std::filesystem::directory_iterator(Dir())) {
      std::filesystem::remove_all(entry.path());
    }
    if (records < 0) return;  // no file at all
    test::WriteRecords(LogFile(), 0, records);
    test::AppendBytes(LogFile(), std::string(tail, '\x5A'));
  }

  std::string Whole(const std::string& bytes) const {
    return test::WholeRecords(bytes, kEventRecordSize);
  }

  pid_t deadPid_ = -1;
};

std::string RecordBytes(std::int64_t number, std::int64_t sequence) {
  TzsEventRecord record = test::NumberedRecord(number);
  record.SequenceNumber = sequence;
  const TEventRecordBytes bytes = EncodeEventRecord(record);
  return std::string(bytes.begin(), bytes.end());
}

struct TAppendCase {
  const char* name;
  int records;  // -1: no file
  std::size_t tail;
  std::int64_t sequence;  // what the append gives the new record
};

TEST_F(EventLogFaultsTest, EveryFaultOfAnAppendKeepsTheOldOrTheNewRecords) {
  const TAppendCase cases[] = {
      {"missing file", -1, 0, 0},
      {"five records", 5, 0, 5},
      {"five records and a tail", 5, 100, 5},
  };
  for (const TAppendCase& c : cases) {
    for (bool crash : {false, true}) {
      SCOPED_TRACE(c.name);
      const long faults = ForEachFault(crash, [&](TFaultyRecordFiles& files) {
        Prepare(c.records, c.tail);
        const std::optional<std::string> before = FileState(LogFile());
        const std::string oldWhole = before ? Whole(*before) : "";
        const std::string newWhole = oldWhole + RecordBytes(50, c.sequence);
        bool raised = false;
        try {
          EXPECT_EQ(AppendEventRecord(test::NumberedRecord(50), LogPath(), files), c.sequence);
        } catch (const EInOutError& error) {
          raised = true;
          EXPECT_NE(error.Message().find(LogFile().string()), std::string::npos);
        }

        const std::optional<std::string> after = FileState(LogFile());
        const bool isNew = after && *after == newWhole;
        // A failed write is cut off again; only a stopped writer may leave part of a record.
        const bool isOld =
            after.has_value() == before.has_value() &&
            (!after || (Whole(*after) == oldWhole && (crash || after->size() == before->size())));
        EXPECT_TRUE(isNew || isOld) << (after ? after->size() : 0) << " bytes";
        if (!raised) {
          EXPECT_TRUE(isNew);
        }
        EXPECT_TRUE(test::StrayFiles(Dir(), LogFile(), files, crash).empty());

        // A healthy writer numbers on from the last whole record and overwrites any tail.
        const std::int64_t next = isNew ? c.sequence + 1 : c.sequence;
        EXPECT_EQ(AppendEventRecord(test::NumberedRecord(60), LogPath()), next);
        EXPECT_EQ(FileBytes(LogFile()), (isNew ? newWhole : oldWhole) + RecordBytes(60, next));
      });
      EXPECT_GE(faults, 7);  // open, lock, the two checks, read, write and close at least
    }
  }
}

TEST_F(EventLogFaultsTest, EveryFaultOfATruncationKeepsTheOldOrTheNewRecords) {
  for (const std::size_t tail : {std::size_t{0}, std::size_t{100}}) {
    for (bool crash : {false, true}) {
      SCOPED_TRACE("tail " + std::to_string(tail));
      int leftCopies = 0;
      const long faults = ForEachFault(crash, [&](TFaultyRecordFiles& files) {
        Prepare(10, tail);
        ASSERT_EQ(::chmod(LogFile().c_str(), 0640), 0);
        const std::string before = FileBytes(LogFile());
        const std::string kept = before.substr(6 * kEventRecordSize, 4 * kEventRecordSize);

        EXPECT_NO_THROW(TruncateEventLog(4, LogPath(), files));

        const std::string after = FileBytes(LogFile());
        EXPECT_TRUE(after == before || after == kept) << after.size() << " bytes";
        struct stat info {};
        ASSERT_EQ(::stat(LogFile().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_TRUE(test::StrayFiles(Dir(), LogFile(), files, crash).empty());

        // The next run, after this process is gone: its copies are swept, the cut is made.
        if (test::HandTempFilesTo(deadPid_, LogFile()) > 0) ++leftCopies;
        TruncateEventLog(4, LogPath());
        EXPECT_EQ(FileBytes(LogFile()), kept);
        EXPECT_EQ(test::EntryCount(Dir()), 1u);
        EXPECT_EQ(AppendEventRecord(test::NumberedRecord(0), LogPath()), 10);
      });
      // Lock, sweep, copy, mode, flush, rename and the folder's flush.
      EXPECT_GE(faults, 14);
      if (crash) {
        EXPECT_GT(leftCopies, 0);
      }
    }
  }
}

struct TRefusedCopyCase {
  int error;
  bool inPlace;  // shrunk in place, or left as it was
};

TEST_F(EventLogFaultsTest, AFolderRefusingTheCopyShrinksTheLogInPlace) {
  Prepare(10, 0);
  TFaultyRecordFiles tracer;
  TruncateEventLog(4, LogPath(), tracer);
  const long createAt = test::FirstOperation(tracer.Trace(), "create");
  ASSERT_GT(createAt, 0);

  const TRefusedCopyCase cases[] = {{EACCES, true}, {EPERM, true}, {EIO, false}, {ENOSPC, false}};
  for (const TRefusedCopyCase& c : cases) {
    SCOPED_TRACE(c.error);
    Prepare(10, 0);
    struct stat before {};
    ASSERT_EQ(::stat(LogFile().c_str(), &before), 0);
    TFaultyRecordFiles files(createAt, false, c.error);
    TruncateEventLog(4, LogPath(), files);
    EXPECT_TRUE(files.Triggered());
    EXPECT_EQ(FileSequences(LogFile()), c.inPlace ? Range(6, 4) : Range(0, 10));
    struct stat after {};
    ASSERT_EQ(::stat(LogFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(test::EntryCount(Dir()), 1u);
  }
}

TEST_F(EventLogFaultsTest, EveryFaultOfAReadGivesAllOrNothing) {
  Prepare(10, 0);
  const std::string before = FileBytes(LogFile());
  for (bool crash : {false, true}) {
    const long faults = ForEachFault(crash, [&](TFaultyRecordFiles& files) {
      TzsEventArray events;
      int count = -1;
      EXPECT_NO_THROW(count = ReadEventLog(4, events, LogPath(), files));
      ASSERT_EQ(static_cast<std::size_t>(count), events.size());
      if (count != 0) {
        ASSERT_EQ(count, 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(events[i], test::NumberedRecord(6 + i));
      }
      EXPECT_EQ(FileBytes(LogFile()), before);
    });
    EXPECT_GE(faults, 5);
  }
}

TEST_F(EventLogFaultsTest, EveryFaultOfAClearLeavesTheLogOrNothing) {
  for (bool crash : {false, true}) {
    ForEachFault(crash, [&](TFaultyRecordFiles& files) {
      Prepare(3, 0);
      const std::string before = FileBytes(LogFile());
      bool raised = false;
      try {
        ClearEventLog(LogPath(), files);
      } catch (const EInOutError& error) {
        raised = true;
        EXPECT_EQ(error.Message().rfind("Clear log failed : ", 0), 0u) << error.Message();
      }
      const std::optional<std::string> after = FileState(LogFile());
      EXPECT_TRUE(!after || *after == before);
      if (!raised) {
        EXPECT_FALSE(after.has_value());
      }

      ClearEventLog(LogPath());
      EXPECT_FALSE(std::filesystem::exists(LogFile()));
      EXPECT_EQ(AppendEventRecord(test::NumberedRecord(0), LogPath()), 0);
    });
  }
}

}  // namespace
}  // namespace quenlar
