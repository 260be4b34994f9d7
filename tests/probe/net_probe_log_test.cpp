// The probe's log call: what reaches the console and what is filed in the event log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "config/reg_settings.h"
#include "platform/registry/registry.h"
#include "probe/net_probe.h"
#include "scoped_env.h"
#include "storage/event_log.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

// Sends standard output to a file (or closes it) for the life of the object.
class TStdoutRedirect {
 public:
  // Flushes stdio first so text buffered for the old target does not reach the new one, and saved_
  // keeps a duplicate of descriptor 1 for the destructor. With a file, the file replaces
  // descriptor 1. With nullptr, descriptor 1 is closed so console writes fail.
  explicit TStdoutRedirect(const std::filesystem::path* file) {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    if (file != nullptr) {
      int fd = open(file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, STDOUT_FILENO);
      close(fd);
    } else {
      close(STDOUT_FILENO);
    }
  }
  // Flushes what was printed during the redirect into the file, then puts the saved descriptor
  // back on 1 and closes the copy.
  ~TStdoutRedirect() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

class NetProbeLogTest : public ::testing::Test {
 protected:
  TTempDir root_;
  TTempDir data_;
  // Members initialise in declaration order, so root_ and data_ exist before env_ and consoleFile_
  // take their paths.
  TScopedEnv env_{"QUENLAR_MACHINE_ROOT", root_.Path().string()};
  std::filesystem::path consoleFile_ = data_.Path() / "console.txt";

  // Points DataDir at data_, which is where Events reads Skarvo.evt from.
  void SetUp() override {
    TRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(kQuenlarServerKey, true));
    registry.WriteString("DataDir", data_.Path().string());
  }

  TzsEventArray Events() const {
    TzsEventArray events;
    // Reads at most 1000 entries, well above the 201 the largest test writes.
    ReadEventLog(1000, events, (data_.Path() / "Skarvo.evt").string());
    return events;
  }

  std::string Console() const {
    std::ifstream in(consoleFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(NetProbeLogTest, DebugLinesReachTheConsoleButNotTheFileWithoutVerbose) {
  {
    // The probe is declared after the redirect and so ends first; leaving the block then restores
    // stdout before Console reads the file.
    TStdoutRedirect redirect(&consoleFile_);
    TNetProbe probe(true);
    probe.LogMsg("debug only", 7, "Test.Proc", "PC1");
    probe.LogMsg("info both", 6, "Test.Proc", "PC1");
  }
  auto events = Events();
  ASSERT_EQ(events.size(), 2u);  // the version line and the info line
  EXPECT_EQ(events[1].Message, "info both");
  EXPECT_EQ(events[1].Computer, "PC1");
  EXPECT_NE(Console().find("| Test.Proc | PC1 | debug only\n"), std::string::npos) << Console();
  EXPECT_NE(Console().find("| Test.Proc | PC1 | info both\n"), std::string::npos);
}

TEST_F(NetProbeLogTest, TheSpacerPrintsOneEmptyLineAndFilesNothing) {
  std::string before;
  {
    TStdoutRedirect redirect(&consoleFile_);
    TNetProbe probe(true);
    // Flushing before and after LogMsg makes the file hold exactly the text up to each point, so
    // the spacer's output is what follows before.
    std::fflush(stdout);
    before = Console();
    probe.LogMsg("ignored", 255, "Test.Proc", "");
    std::fflush(stdout);
  }
  std::string after = Console();
  ASSERT_GE(after.size(), before.size());
  EXPECT_EQ(after.substr(before.size(), 1), "\n");
  EXPECT_EQ(after.find("ignored"), std::string::npos);
  EXPECT_EQ(Events().size(), 1u);
}

TEST_F(NetProbeLogTest, LongTextsAreCutInTheFileAndProcNamePrintedWhole) {
  // The message has two spaces at each end around 300 characters. The expected texts show the
  // spaces trimmed and the message cut to 255 in both file and console. Procedure and computer are
  // cut to 63 only in the file.
  std::string message = "  " + std::string(300, 'm') + "  ";
  std::string proc(70, 'p');
  {
    TStdoutRedirect redirect(&consoleFile_);
    TNetProbe probe(true);
    probe.LogMsg(message, 4, proc, std::string(70, 'c'));
  }
  auto events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].Message, std::string(255, 'm'));
  EXPECT_EQ(events[1].Procedure, std::string(63, 'p'));
  EXPECT_EQ(events[1].Computer, std::string(63, 'c'));
  EXPECT_NE(Console().find("| " + proc + " | "), std::string::npos);
  EXPECT_NE(Console().find(" | " + std::string(255, 'm') + "\n"), std::string::npos);
  EXPECT_EQ(Console().find(std::string(256, 'm')), std::string::npos);
}

TEST_F(NetProbeLogTest, WithoutStandardOutputMessagesStillReachTheFile) {
  {
    TStdoutRedirect closed(nullptr);
    TNetProbe probe(true);
    // With descriptor 1 closed, the probe reports no console output and still files the message.
    EXPECT_FALSE(probe.ConsoleOutput());
    probe.LogMsg("still filed", 3, "Test.Proc", "");
  }
  auto events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].Message, "still filed");
  EXPECT_EQ(events[1].Level, 3);
}

TEST_F(NetProbeLogTest, ThreadsLoggingAtOnceLoseNoRecord) {
  {
    TStdoutRedirect redirect(&consoleFile_);
    TNetProbe probe(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&probe, t] {
        for (int i = 0; i < 50; ++i) probe.LogMsg("t" + std::to_string(t), 6, "Test.Proc", "");
      });
    }
    for (auto& thread : threads) thread.join();
  }
  auto events = Events();
  // 4 threads times 50 messages is 200, plus the version line.
  ASSERT_EQ(events.size(), 201u);
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Sequence numbers must run from 0 to 200 with no gap or repeat, despite the concurrent
    // callers.
    EXPECT_EQ(events[i].SequenceNumber, static_cast<std::int64_t>(i));
  }
  // Every console line is whole: no line holds two messages.
  std::istringstream lines(Console());
  std::string line;
  int logged = 0;
  while (std::getline(lines, line)) logged += line.find("| Test.Proc |  | t") != std::string::npos;
  EXPECT_EQ(logged, 200);
}

}  // namespace
}  // namespace quenlar
