/*
 * Reads a .reg file through a single descriptor. The file is opened without blocking, fstat checks
 * the descriptor's type and size, and the contents are read to the end under a hard cap.
 * ReadRegFile chains these steps and closes the descriptor on every path after a successful open.
 */
#include "platform/registry/reg_file_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quenlar {

int OpenRegFile(const std::filesystem::path& path) {
  // O_NONBLOCK changes nothing for reading a regular file; it only keeps a FIFO from blocking.
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

TRegFileCheck CheckRegFile(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return TRegFileCheck::NotRegularFile;
  // A negative st_size is refused before the cast to unsigned.
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > kMaxRegFileBytes) {
    return TRegFileCheck::TooLarge;
  }
  return TRegFileCheck::Ok;
}

int ReadRegFileBytes(int fd, std::string& bytes, TRegFileCheck& check) {
  bytes.clear();
  check = TRegFileCheck::Ok;
  struct stat st {};
  // The reserve is only a hint. A failed fstat or a zero size skips it, and the loop still reads
  // to the end.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), kMaxRegFileBytes)));
  }
  char buffer[65536];
  for (;;) {
    // At most the limit plus one byte is ever held. Getting that extra byte is what shows the file
    // is over the limit; a file of exactly kMaxRegFileBytes ends with a zero-length read instead.
    std::size_t room = static_cast<std::size_t>(kMaxRegFileBytes + 1 - bytes.size());
    ssize_t count = ::read(fd, buffer, std::min(sizeof buffer, room));
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (count == 0) return 0;
    bytes.append(buffer, static_cast<std::size_t>(count));
    // An oversized file is discarded whole and reported through `check`, not as an errno.
    if (bytes.size() > kMaxRegFileBytes) {
      bytes.clear();
      check = TRegFileCheck::TooLarge;
      return 0;
    }
  }
}

std::string RegFileCheckText(TRegFileCheck check) {
  switch (check) {
    case TRegFileCheck::Ok:
      return "readable";
    case TRegFileCheck::NotRegularFile:
      return "not a regular file";
    case TRegFileCheck::TooLarge:
      // The limit of 256 MiB shifted right by 20 gives 256.
      return "larger than " + std::to_string(kMaxRegFileBytes >> 20) + " MB";
  }
  return {};
}

TRegFileRead ReadRegFile(const std::filesystem::path& path) {
  TRegFileRead read;
  int fd = OpenRegFile(path);
  if (fd < 0) {
    read.error = errno;
    return read;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    read.error = errno;
  } else {
    read.check = CheckRegFile(st);
    if (read.check == TRegFileCheck::Ok) read.error = ReadRegFileBytes(fd, read.bytes, read.check);
  }
  ::close(fd);
  return read;
}

}  // namespace quenlar
