#pragma once
// What every benchmark needs besides its subject: a scratch folder and the process's peak
// memory.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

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

}  // namespace quenlar::bench
