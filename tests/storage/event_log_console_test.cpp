/*
 * Tests ClearEventLog and ExportEventLog, which act on the log file as a whole. Clearing deletes
 * the file, so the next append starts again at 0; a missing file is no error, and a failure raises
 * EInOutError whose message is "Clear log failed : " followed by the system's text. Exporting
 * copies the log byte for byte over any existing target, and its failures raise "Save failed : "
 * with the system's text.
 */
#include <fstream>

#include "event_log_test_util.h"
#include "storage/event_log.h"

namespace quenlar {
namespace {

using test::EventLogTest;
using test::FileBytes;

using EventLogClearTest = EventLogTest;
using EventLogExportTest = EventLogTest;

TEST_F(EventLogClearTest, DeletesTheFileAndTheNextAppendStartsAtZero) {
  test::WriteRecords(LogFile(), 0, 5);
  ClearEventLog(LogPath());
  EXPECT_FALSE(std::filesystem::exists(LogFile()));
  EXPECT_EQ(AppendEventRecord(test::NumberedRecord(0), LogPath()), 0);
}

TEST_F(EventLogClearTest, MissingFileIsNoError) {
  EXPECT_NO_THROW(ClearEventLog(LogPath()));
}

// A directory with an entry inside sits at the log path, so deleting it fails and the directory is
// left in place.
TEST_F(EventLogClearTest, FailureRaisesWithTheSystemText) {
  std::filesystem::create_directories(LogFile() / "inside");
  try {
    ClearEventLog(LogPath());
    FAIL() << "no error raised";
  } catch (const EInOutError& error) {
    const std::string expected = "Clear log failed : ";
    EXPECT_EQ(error.Message().substr(0, expected.size()), expected);
    // Something must follow the prefix, which is the system's description of the failure.
    EXPECT_GT(error.Message().size(), expected.size());
  }
  EXPECT_TRUE(std::filesystem::exists(LogFile() / "inside"));
}

TEST_F(EventLogExportTest, CopiesUnchangedOverwritingTheTarget) {
  test::WriteRecords(LogFile(), 0, 3);
  test::AppendBytes(LogFile(), "tail");  // copied as it is, tail included
  const std::filesystem::path target = Dir() / "saved.qsl";
  // The target is much longer than the log, so it must be replaced, not merely written over from
  // the start.
  std::ofstream(target) << std::string(10000, 'x');

  ExportEventLog(LogPath(), Dir().string() + "\\saved.qsl");
  EXPECT_EQ(FileBytes(target), FileBytes(LogFile()));
}

// Exporting the log onto its own path must not empty or change it.
TEST_F(EventLogExportTest, OntoItselfLeavesTheLog) {
  test::WriteRecords(LogFile(), 0, 3);
  const std::string before = FileBytes(LogFile());
  ExportEventLog(LogPath(), LogPath());
  EXPECT_EQ(FileBytes(LogFile()), before);
}

TEST_F(EventLogExportTest, FailureRaisesWithTheSystemText) {
  struct Case {
    const char* name;
    bool logExists;
    std::string target;
  };
  // Both a missing source and a missing target folder come back with the same no-such-file text.
  const Case cases[] = {
      {"missing log", false, Dir().string() + "\\out.qsl"},
      {"missing target folder", true, Dir().string() + "\\no\\out.qsl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no log, then writes one record only where the case needs a log to
    // exist.
    std::filesystem::remove(LogFile());
    if (c.logExists) test::WriteRecords(LogFile(), 0, 1);
    try {
      ExportEventLog(LogPath(), c.target);
      ADD_FAILURE() << "no error raised";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.Message(), "Save failed : No such file or directory");
    }
  }
}

}  // namespace
}  // namespace quenlar
