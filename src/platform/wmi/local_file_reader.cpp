/*
 * Reads local files into memory under a byte cap, reporting any failure as an empty optional.
 * ReadLocalFile loops over read() until end of file or the cap, and ReadLocalAttribute uses it
 * with a 4096-byte cap to return a file's trimmed first line.
 */
#include "platform/wmi/local_file_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "util/string_utils.h"

namespace quenlar {

std::optional<std::string> ReadLocalFile(const std::filesystem::path& path, std::size_t limit) {
  // O_NONBLOCK keeps a FIFO planted at a well-known path from blocking the read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[16384];
  bool ok = true;
  while (text.size() < limit) {
    // Never asks past the cap: with limit 20000 the reads request 16384 bytes, then at most 3616.
    std::size_t want = std::min(sizeof buffer, limit - text.size());
    ssize_t got = ::read(fd, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return text;
}

std::optional<std::string> ReadLocalAttribute(const std::filesystem::path& path) {
  std::optional<std::string> text = ReadLocalFile(path, 4096);
  if (!text) return std::nullopt;
  std::string line = text->substr(0, text->find('\n'));
  line = Trim(line);
  if (line.empty()) return std::nullopt;
  return line;
}

}  // namespace quenlar
