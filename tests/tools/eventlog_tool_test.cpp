// quenlar-eventlog run as a program: what it prints from a log file never drives the terminal,
// and a reader that stops early ends the output, not the program.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "run_program.h"
#include "storage/event_record.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

// A log file of the records, numbered from 0, as the probe would have appended them.
void WriteLog(const std::filesystem::path& file, const std::vector<TzsEventRecord>& records) {
  std::string bytes;
  for (std::size_t i = 0; i < records.size(); ++i) {
    TzsEventRecord record = records[i];
    record.SequenceNumber = static_cast<std::int64_t>(i);
    record.Marker = kEventRecordMarker;
    TEventRecordBytes encoded = EncodeEventRecord(record);
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  }
  test::WriteBytes(file, bytes);
}

const TDateTime kTime = EncodeDateTime(2024, 1, 2, 3, 4, 5, 0);

// Multi-line messages keep their line breaks; a lone CR could overwrite the line and is escaped.
TEST(EventLogToolTest, ControlCharactersAreShownAsEscapes) {
  TTempDir dir;
  std::filesystem::path log = dir.Path() / "Skarvo.evt";
  WriteLog(log, {MakeEventRecord("alert \x1B[2J\x1B]0;owned\x07 cleared", 4, kTime, "skarvo.exe",
                                 "Scan\x1B", "PC\x7F"),
                 MakeEventRecord("two\r\nlines\rover", 6, kTime, "skarvo.exe", "Run", ""),
                 MakeEventRecord("plain", 6, kTime, "skarvo.exe", "Run", "")});
  TProgramRun run = RunProgram("quenlar-eventlog", {log.string()}, {});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string when = "2024-01-02 03:04:05  ";
  EXPECT_EQ(run.output, when + EventLevelName(4) +
                            "  alert \\x1B[2J\\x1B]0;owned\\x07 cleared  [PC\\x7F]  (Scan\\x1B)\n" +
                            when + EventLevelName(6) + "  two\r\nlines\\x0Dover  (Run)\n" + when +
                            EventLevelName(6) +
                            "  plain  (Run)\nEvents Scanned: 3  Displayed Events: 3\n");
}

TEST(EventLogToolTest, AReaderThatClosesEarlyEndsTheOutputNotTheProgram) {
  TTempDir dir;
  std::filesystem::path log = dir.Path() / "big.evt";
  // About 1 MB of output: far more than a pipe holds, so writes go on after the reader is gone.
  std::vector<TzsEventRecord> records(
      4000, MakeEventRecord(std::string(250, 'm'), 6, kTime, "skarvo.exe", "Run", "PC1"));
  WriteLog(log, records);
  int status = StatusWithEarlyClosingReader("quenlar-eventlog", {log.string()});
  EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The records of the probe's last run only: from the last line its start files, at the levels
// asked for.
TEST(EventLogToolTest, LastRunShowsTheRecordsFromTheProbesLastStart) {
  TTempDir dir;
  std::filesystem::path log = dir.Path() / "Skarvo.evt";
  WriteLog(log, {MakeEventRecord("skarvo 1.0.0.0", 5, kTime, "skarvo", "TNetProbe.create", ""),
                 MakeEventRecord("first run", 5, kTime, "skarvo", "TNetProbe.UpdateData", ""),
                 MakeEventRecord("skarvo 1.0.0.0", 5, kTime, "skarvo", "TNetProbe.create", ""),
                 MakeEventRecord("detail", 7, kTime, "skarvo", "TNetProbe.UpdateData", ""),
                 MakeEventRecord("second run", 5, kTime, "skarvo", "TNetProbe.UpdateData", "")});
  TProgramRun run = RunProgram("quenlar-eventlog", {log.string(), "--last-run", "-l", "5"}, {});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::string when = "2024-01-02 03:04:05  " + EventLevelName(5) + "  ";
  EXPECT_EQ(run.output, when + "skarvo 1.0.0.0  (TNetProbe.create)\n" + when +
                            "second run  (TNetProbe.UpdateData)\n"
                            "Events Scanned: 5  Displayed Events: 2\n");
}

}  // namespace
}  // namespace quenlar
