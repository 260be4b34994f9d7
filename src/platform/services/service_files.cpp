/*
 * Helpers for the service backends' files: atomic replacement through a temporary file and a
 * rename, whole-file reads, and a lookup that tries the exact file name before a case-blind scan
 * of the folder.
 */
#include "platform/services/service_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "util/string_utils.h"

namespace quenlar {

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view text,
                         std::string& error) {
  std::filesystem::path temporary = file;
  // The pid suffix keeps two processes writing the same file from sharing a temporary, e.g.
  // "x.service.tmp-4242".
  temporary += ".tmp-" + std::to_string(::getpid());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = temporary.string() + ": " + std::strerror(errno);
    return false;
  }
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write or a real error ends the loop with written short of the size, which fails
    // the call.
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // A record that survives a crash is whole: its bytes reach the disk before the rename.
  bool ok = written == text.size() && ::fsync(fd) == 0;
  // errno is saved before close can change it, so the reported reason is that of the write or the
  // fsync.
  int savedErrno = errno;
  ::close(fd);
  if (!ok || ::rename(temporary.c_str(), file.c_str()) != 0) {
    // When the write succeeded, only the rename can have failed, so its errno is reported instead.
    // The temporary is removed either way.
    if (ok) savedErrno = errno;
    error = file.string() + ": " + std::strerror(savedErrno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::filesystem::path> FindServiceFile(const std::filesystem::path& folder,
                                                     std::string_view name,
                                                     std::string_view suffix) {
  std::string fileName = std::string(name) + std::string(suffix);
  std::error_code ec;
  // When several entries differ only in letter case, the exact name wins; otherwise the first
  // match the iterator yields does.
  if (std::filesystem::is_regular_file(folder / fileName, ec)) return folder / fileName;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (SameText(it->path().filename().string(), fileName) &&
        std::filesystem::is_regular_file(it->path(), ec)) {
      return it->path();
    }
  }
  return std::nullopt;
}

}  // namespace quenlar
