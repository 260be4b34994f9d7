// Runs of the built probe under conditions an administrator or a remote computer can cause: a
// console that goes away, control characters in texts, settings that point outside the data
// directory or would empty the log.
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "probe_run_fixture.h"
#include "run_program.h"

namespace quenlar {
namespace {

using ProbeHostileInputTest = ProbeRunTest;

TEST_F(ProbeHostileInputTest, AClosedConsoleDoesNotStopTheRun) {
  WriteSettings("");
  // The reader stops early, so later console writes meet a closed pipe; WIFEXITED is false if a
  // signal such as SIGPIPE ended the process.
  int status = StatusWithEarlyClosingReader("skarvo", {"/NoDiscover"});
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  auto messages = Messages(Events());
  ASSERT_FALSE(messages.empty());
  // The log's last line must be the end-of-scan line, so the run reached its end.
  EXPECT_EQ(messages.back().rfind("End scan (", 0), 0u);
  // The run went past the statistics step.
  std::error_code error;
  // With the error_code overload a missing file gives (uintmax_t)-1 instead of throwing, so the
  // check fails rather than aborting the test.
  EXPECT_EQ(std::filesystem::file_size(data_.Path() / "ScanStats.dat", error), 140u);
}

TEST_F(ProbeHostileInputTest, ControlCharactersReachTheConsoleEscapedAndTheLogAsTheyAre) {
  // The escape sequence after the end address makes the range invalid, so the run stops at the
  // range check and both outputs carry the rejected text.
  WriteSettings("IPRangesEnable=1\r\n", "[IPRanges]\r\nIPRanges0=10.0.0.1-10.0.0.2\x1b[2J\r\n");
  auto run = RunProgram("skarvo", {"/NoDiscover"}, {});
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  // On the console the ESC byte appears as the four characters \x1B; the log line checked below
  // holds the raw byte.
  EXPECT_NE(run.output.find("EndIP = \"10.0.0.2\\x1B[2J\""), std::string::npos) << run.output;
  auto messages = Messages(Events());
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "Update Terminated : TZIPRanges.Add : Invalid IP address format.  "
                      "EndIP = \"10.0.0.2\x1b[2J\""),
            messages.end());
}

TEST_F(ProbeHostileInputTest, WithoutADataDirectoryNothingIsWritten) {
  // An empty DataDir makes the settings path "/qsr.ini"; running from an empty temporary directory
  // shows any file written relative to the working directory.
  SetMachineValue("DataDir", "");
  TTempDir cwd;
  auto previous = std::filesystem::current_path();
  std::filesystem::current_path(cwd.Path());
  auto run = RunProgram("skarvo", {"/NoDiscover"}, {});
  std::filesystem::current_path(previous);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.output.find("Update Terminated : Setting file not found : \"/qsr.ini\""),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(std::filesystem::is_empty(cwd.Path()));
  EXPECT_TRUE(std::filesystem::is_empty(data_.Path()));
}

struct DataFileCase {
  std::string dataFile;
  // Streamed with each failure so the report says which case failed.
  const char* why;
};

class ProbeDataFileTest : public ProbeRunTest,
                          public ::testing::WithParamInterface<DataFileCase> {};

TEST_P(ProbeDataFileTest, AStoreOutsideTheDataDirectoryIsRefused) {
  // The data directory sits two folders down, so a path that climbs out lands in data_.
  auto dataDir = data_.Path() / "a" / "b";
  std::filesystem::create_directories(dataDir);
  SetMachineValue("DataDir", dataDir.string());
  {
    std::ofstream out(dataDir / "qsr.ini", std::ios::binary);
    // The settings file holds only the DataFile entry under test.
    out << "[SectMain]\r\nDataFile=" << GetParam().dataFile << "\r\n";
  }
  RunProgram("skarvo", {"/NoDiscover"}, {});
  TzsEventArray events;
  ReadEventLog(1000, events, (dataDir / "Skarvo.evt").string());
  auto refused = std::find_if(events.begin(), events.end(), [](const TzsEventRecord& e) {
    return e.Message.find("is not a file name in the data directory") != std::string::npos;
  });
  ASSERT_NE(refused, events.end()) << GetParam().why;
  EXPECT_EQ(refused->Level, 3);
  // The default store was used instead, and nothing was created outside the data directory.
  EXPECT_TRUE(std::filesystem::exists(dataDir / "Probe.cmp")) << GetParam().why;
  std::vector<std::string> outside;
  // Walks everything under data_; the data directory itself, its parent a, and entries directly
  // inside the data directory are expected, and anything else is collected.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_.Path())) {
    if (entry.path().parent_path() != dataDir && entry.path() != dataDir &&
        entry.path() != dataDir.parent_path()) {
      outside.push_back(entry.path().string());
    }
  }
  // Google Test builds the message only when the check fails, so front() is reached only with a
  // non-empty list.
  EXPECT_TRUE(outside.empty()) << outside.front();
}

// Two paths climb two levels with either separator, one is empty and one names a subfolder.
INSTANTIATE_TEST_SUITE_P(Cases, ProbeDataFileTest,
                         ::testing::Values(DataFileCase{"\\..\\..\\evil.cmp", "climbs out"},
                                           DataFileCase{"/../../evil.cmp", "climbs out"},
                                           DataFileCase{"", "empty"},
                                           DataFileCase{"\\sub\\Probe.cmp", "a folder part"}));

TEST_F(ProbeHostileInputTest, LogSizesBelowOneMegabyteKeepOneMegabyte) {
  TzsEventRecord filler = MakeEventRecord("old", 6, 1.0, "test", "Test.Fill", "");
  // Both 0 and -1 fall below one megabyte; the log is rebuilt on each pass, so each count covers
  // one run.
  for (const char* size : {"0", "-1"}) {
    std::filesystem::remove(EventLog());
    for (int i = 0; i < 74; ++i) AppendEventRecord(filler, EventLog());
    WriteSettings(std::string("Verbose=1\r\nMaxLogSize=") + size + "\r\n");
    RunProgram("skarvo", {"/NoDiscover"}, {});
    auto messages = Messages(Events());
    // All 74 filler records survive, so truncating to 1 MB leaves a log of this size whole.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "old"), 74) << size;
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Truncating Event Log to 1 MB."),
              messages.end())
        << size;
  }
}

}  // namespace
}  // namespace quenlar
