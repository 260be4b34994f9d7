#pragma once
// What every benchmark needs besides its subject: a folder to work in and the process's peak
// memory.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace quenlar::bench {

// A memory figure of /proc/self/status ("VmHWM", "VmRSS", …) in KiB; -1 when the kernel does
// not say.
inline long StatusKiB(std::string_view key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':') {
      return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    }
  }
  return -1;
}

// Reads the command line "[NAME N]" into `value` (a positive whole number); false for anything
// else, so the caller prints its usage.
inline bool ParseCountOption(int argc, char** argv, std::string_view name, std::size_t& value) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) != name || i + 1 >= argc) return false;
    std::string_view text = argv[++i];
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0) return false;
  }
  return true;
}

// Peak resident memory in KiB.
inline long PeakMemoryKiB() {
  return StatusKiB("VmHWM");
}

// Resets the peak to the current resident size (Linux 4.0 and later); false when refused.
inline bool ResetPeakMemory() {
  int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool done = ::write(fd, "5", 1) == 1;
  ::close(fd);
  return done;
}

// A new folder under $TMPDIR (or /tmp) named after the benchmark; an empty path when it cannot
// be made (errno tells why).
inline std::filesystem::path MakeScratchFolder(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + ".XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// The folder a benchmark works in: the one the caller names, kept afterwards, or else a new
// scratch folder, removed with everything in it when the benchmark ends.
class TBenchFolder {
 public:
  explicit TBenchFolder(const char* benchName, std::filesystem::path given = {})
      : path_(std::move(given)), own_(path_.empty()) {
    if (own_) path_ = MakeScratchFolder(benchName);
  }
  ~TBenchFolder() {
    std::error_code ignored;
    if (own_ && !path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;

  // Empty when no scratch folder could be made (errno tells why).
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool own_;
};

}  // namespace quenlar::bench
