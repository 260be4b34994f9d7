#pragma once
// Reading a whole .reg file (a hive, or a file given to import) without trusting what the path
// names: only a regular file is read, judged by fstat on the opened descriptor (the path may be
// swapped between a stat and the open), and never more than a hive can sensibly hold.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace quenlar {

// Far above any real hive, far below what would exhaust memory.
inline constexpr std::uint64_t kMaxRegFileBytes = 256ull * 1024 * 1024;

enum class TRegFileCheck { Ok, NotRegularFile, TooLarge };

// Opens for reading without waiting for a writer (opening a FIFO would block) and without
// handing the descriptor to child programs; -1 with errno set on failure.
int OpenRegFile(const std::filesystem::path& path);

// Whether the file behind an opened descriptor, as fstat describes it, may be read.
TRegFileCheck CheckRegFile(const struct stat& st);

// Reads an opened file that passed the check to its end. At most kMaxRegFileBytes + 1 bytes are
// read, so a file that grew past the limit after the check sets `check` to TooLarge. Returns 0,
// or the errno of a failed read.
int ReadRegFileBytes(int fd, std::string& bytes, TRegFileCheck& check);

// What is wrong, for a message after the file name: "not a regular file", "larger than 256 MB".
std::string RegFileCheckText(TRegFileCheck check);

struct TRegFileRead {
  int error = 0;  // errno of a failed open or read
  TRegFileCheck check = TRegFileCheck::Ok;
  std::string bytes;
};

// Open, check and read in one: the contents when `error` is 0 and `check` is Ok.
TRegFileRead ReadRegFile(const std::filesystem::path& path);

}  // namespace quenlar
