/*
 * Decides whether a service's recorded process still runs. ReadPidFile turns a pid file into a pid
 * or 0. ProcessRunsProgram first reaps the pid if it is an ended child, then requires it to be
 * alive. It then compares the program path against the process's executable and, failing that,
 * against argv[1] from /proc/<pid>/cmdline. Paths are compared after weakly_canonical, so
 * different spellings of one file match.
 */
#include "platform/services/supervised_process.h"

#include <cstdint>
#include <vector>

#include "platform/process/detached_process.h"
#include "platform/services/service_files.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// Pid files holding a larger number are rejected as not naming a process.
constexpr std::int64_t kLargestPid = 0x3FFFFFFF;

// Empty paths never match. weakly_canonical resolves "..", "." and symbolic links where the path
// exists, so "/opt/a/../a/run" equals "/opt/a/run".
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return !a.empty() && !b.empty() &&
         std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

// /proc/<pid>/cmdline separates arguments with NUL and ends with one, so "prog\0arg\0" gives
// {"prog", "arg"} and no empty last word. An unreadable file gives no words.
std::vector<std::string> CommandLine(pid_t pid) {
  std::string text = ReadWholeFile("/proc/" + std::to_string(pid) + "/cmdline").value_or("");
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

}  // namespace

pid_t ReadPidFile(const std::filesystem::path& file) {
  std::int64_t pid = 0;
  std::optional<std::string> text = ReadWholeFile(file);
  // Pid 1 is the init system, never a service of the supervisor.
  if (!text || !TryStrToInt64(Trim(*text), pid) || pid <= 1 || pid > kLargestPid) return 0;
  return static_cast<pid_t>(pid);
}

bool ProcessRunsProgram(pid_t pid, const std::string& program) {
  if (pid <= 1) return false;
  // Reaping comes before the liveness test, so an ended child that has not yet been waited for
  // counts as ended.
  ReapIfChild(pid);
  if (!ProcessAlive(pid)) return false;
  if (SameFile(ProcessExecutable(pid), program)) return true;
  std::vector<std::string> words = CommandLine(pid);
  // The interpreter case: for "/usr/bin/python3 /opt/x/run.py", argv[1] matches the program
  // "/opt/x/run.py".
  return words.size() >= 2 && SameFile(words[1], program);
}

}  // namespace quenlar
