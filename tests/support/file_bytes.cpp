/*
 * Writes, appends or reads whole files as byte strings, always in binary mode so bytes pass
 * through unchanged. Put holds the opening and checking shared by both writers.
 */
#include "file_bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quenlar::test {

namespace {
void Put(const std::filesystem::path& file, const std::string& bytes, std::ios::openmode mode) {
  std::ofstream out(file, std::ios::binary | mode);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Checking after the write catches both a failed open and a failed write, and either one raises.
  if (!out.good()) throw std::runtime_error("cannot write " + file.string());
}
}  // namespace

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  Put(file, bytes, std::ios::trunc);
}

void AppendBytes(const std::filesystem::path& file, const std::string& bytes) {
  Put(file, bytes, std::ios::app);
}

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A missing file leaves the stream failed, so the iterator range is empty and the result is "".
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace quenlar::test
