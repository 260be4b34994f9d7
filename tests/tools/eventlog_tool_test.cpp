// quenlar-eventlog run as a program: what it prints from a log file never drives the terminal,
// and a reader that stops early ends the output, not the program.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "file_bytes.h"
#include "run_program.h"
#include "storage/event_record.h"
#include "temp_dir.h"

extern char** environ;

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

// Starts the program with its standard output on a pipe whose reader takes one byte and closes
// it, as `quenlar-eventlog big.evt | head -c 1` does; returns the wait status. SIGPIPE has its
// default action in the program, whatever this process does with it.
int StatusWithEarlyClosingReader(const std::string& program, const std::vector<std::string>& args) {
  std::string path = std::string(std::getenv("QUENLAR_BIN_DIR")) + "/" + program;
  std::vector<std::string> argStrings{path};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int out[2];
  EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(out[1]);
  EXPECT_EQ(spawned, 0) << path;
  char byte = 0;
  EXPECT_EQ(read(out[0], &byte, 1), 1);
  close(out[0]);
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return status;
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

}  // namespace
}  // namespace quenlar
