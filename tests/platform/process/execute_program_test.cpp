// Programs started without a shell: what they write and how they end, the bounds on time and
// output, and servers started detached and stopped by their process id.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/process/detached_process.h"
#include "platform/process/execute_program.h"
#include "temp_dir.h"
#include "test_processes.h"

namespace quenlar {
namespace {

using namespace std::chrono_literals;

// Each script runs under /bin/sh -c. Without MergeErrors, text written to stderr is absent from
// Output; with it, both lines appear in the order written. The third case shows that the program
// sees LC_ALL set to C.
TEST(ExecuteProgramTest, CapturesOutputAndExitCode) {
  struct TCase {
    const char* script;
    bool mergeErrors;
    int exitCode;
    const char* output;
  };
  const TCase cases[] = {
      {"echo out; echo err >&2; exit 3", false, 3, "out\n"},
      {"echo out; echo err >&2", true, 0, "out\nerr\n"},
      {"printf '%s' \"$LC_ALL\"", false, 0, "C"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.script);
    TProgramLimits limits;
    limits.MergeErrors = c.mergeErrors;
    TProgramResult run = ExecuteProgram("/bin/sh", {"-c", c.script}, limits);
    EXPECT_TRUE(run.Started);
    EXPECT_TRUE(run.Completed);
    EXPECT_EQ(run.ExitCode, c.exitCode);
    EXPECT_EQ(run.Output, c.output);
    EXPECT_EQ(run.Succeeded(), c.exitCode == 0);
  }
}

TEST(ExecuteProgramTest, AnArgumentIsNeverACommand) {
  // The text reaches the program as one argument; no shell ever reads it.
  TProgramResult run = ExecuteProgram("/bin/echo", {"a; touch /tmp/x $(id)"});
  EXPECT_TRUE(run.Succeeded());
  // Had a shell read the argument, $(id) would have been replaced; echo prints it unchanged.
  EXPECT_EQ(run.Output, "a; touch /tmp/x $(id)\n");
}

TEST(ExecuteProgramTest, TheProgramHoldsNoneOfTheCallersDescriptors) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);  // inheritable, as a library's or another thread's may be
  // $$ is the shell's own pid, so the test looks for the write end's number in the child's own
  // descriptor table.
  const std::string probe =
      "test -e /proc/$$/fd/" + std::to_string(fds[1]) + " && echo leaked || echo closed";
  // Both ways of starting a program are probed: ExecuteProgram here and StartDetached below.
  EXPECT_EQ(ExecuteProgram("/bin/sh", {"-c", probe}).Output, "closed\n");
  TTempDir temp;
  std::string error;
  pid_t pid = StartDetached("/bin/sh", {"-c", probe}, temp.Path() / "out.log", error);
  ASSERT_GT(pid, 0) << error;
  // Waits up to five seconds so the shell has finished writing before the log is read.
  WaitForProcessEnd(pid, 5s);
  std::ifstream log(temp.Path() / "out.log");
  std::string line;
  std::getline(log, line);
  EXPECT_EQ(line, "closed");
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(ExecuteProgramTest, BoundsAndFailuresAreReported) {
  TProgramLimits quick;
  quick.Timeout = 200ms;
  // sleep 30 outlives the 200 ms bound, so the run started but did not complete.
  TProgramResult hung = ExecuteProgram("/bin/sleep", {"30"}, quick);
  EXPECT_TRUE(hung.Started);
  EXPECT_FALSE(hung.Completed);
  EXPECT_NE(hung.Error.find("no end within 200 ms"), std::string::npos) << hung.Error;

  TProgramLimits small;
  small.MaxOutput = 1000;
  // yes never stops writing, so the 1000-byte cap ends the run.
  TProgramResult flood = ExecuteProgram("/bin/sh", {"-c", "yes"}, small);
  EXPECT_FALSE(flood.Completed);
  EXPECT_NE(flood.Error.find("more than 1000 bytes"), std::string::npos) << flood.Error;

  TProgramResult missing = ExecuteProgram("/nonexistent/program", {});
  EXPECT_FALSE(missing.Started);
  EXPECT_NE(missing.Error.find("/nonexistent/program"), std::string::npos);

  // The shell kills itself with SIGKILL: the run counts as completed, yet not succeeded, and Error
  // names the signal.
  TProgramResult killed = ExecuteProgram("/bin/sh", {"-c", "kill -9 $$"});
  EXPECT_TRUE(killed.Completed);
  EXPECT_FALSE(killed.Succeeded());
  EXPECT_NE(killed.Error.find("signal 9"), std::string::npos) << killed.Error;
}

TEST(DetachedProcessTest, StartsInItsOwnSessionAndStopsByItsId) {
  TTempDir temp;
  std::filesystem::path log = temp.Path() / "out.log";
  std::string error;
  pid_t pid =
      StartDetached("/bin/sh", {"-c", "echo started; ps -o sid= -p $$; exec sleep 30"}, log, error);
  ASSERT_GT(pid, 0) << error;
  EXPECT_TRUE(ProcessAlive(pid));
  // Returns false because the process is still running when the 50 ms wait ends.
  EXPECT_FALSE(WaitForProcessEnd(pid, 50ms));
  EXPECT_TRUE(StopProcess(pid, 2s));
  EXPECT_FALSE(ProcessAlive(pid));
  std::ifstream file(log);
  std::string first, session;
  // >> skips the blanks ps puts before the number.
  file >> first >> session;
  EXPECT_EQ(first, "started");
  EXPECT_EQ(session, std::to_string(pid));  // the leader of a new session
}

TEST(DetachedProcessTest, AProcessThatIgnoresTerminationIsKilledAfterItsGrace) {
  TTempDir temp;
  std::string error;
  pid_t pid = StartDetached("/bin/sh", {"-c", "trap '' TERM; echo ready; while :; do :; done"},
                            temp.Path() / "out.log", error);
  ASSERT_GT(pid, 0) << error;
  // Wait until the trap is set, or SIGTERM would end it at once.
  for (int i = 0; i < 500; ++i) {
    std::ifstream file(temp.Path() / "out.log");
    std::stringstream text;
    text << file.rdbuf();
    if (text.str() == "ready\n") break;
    // Used here as a 10 ms pause; up to 500 rounds gives about five seconds.
    WaitForProcessEnd(pid, 10ms);
  }
  ::kill(pid, SIGTERM);
  // With TERM ignored, the process survives. StopProcess must then end it after its 100 ms grace
  // and report true.
  EXPECT_FALSE(WaitForProcessEnd(pid, 100ms));
  EXPECT_TRUE(StopProcess(pid, 100ms));
  EXPECT_FALSE(ProcessAlive(pid));
}

TEST(DetachedProcessTest, IdentifiesWhatAProcessRuns) {
  test::TLiveChild child;
  ASSERT_GT(child.Pid(), 0);
  EXPECT_TRUE(ProcessAlive(child.Pid()));
  EXPECT_FALSE(ProcessExecutable(child.Pid()).empty());
  // A pid whose process has ended: it is not alive, has no executable, and StopProcess still
  // reports success.
  pid_t gone = test::EndedProcessId();
  EXPECT_FALSE(ProcessAlive(gone));
  EXPECT_TRUE(ProcessExecutable(gone).empty());
  EXPECT_TRUE(StopProcess(gone, 10ms));  // nothing to stop

  std::string error;
  // A missing program gives -1 and an error naming its path; /dev/null serves as the log.
  EXPECT_EQ(StartDetached("/nonexistent/server", {}, "/dev/null", error), -1);
  EXPECT_NE(error.find("/nonexistent/server"), std::string::npos);
}

}  // namespace
}  // namespace quenlar
