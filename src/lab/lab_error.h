#pragma once
// The one error a lab raises: a lab is outside input, so every refusal names the file, the line
// and the field, and the loader never crashes or reads outside the lab's directory.
#include <filesystem>
#include <string>

#include "util/exception.h"

namespace quenlar {

class ELabError : public Exception {
 public:
  // "FILE:LINE: FIELD: problem"; a line of 0 or an empty field is left out of the text.
  ELabError(std::filesystem::path file, int line, std::string field, const std::string& problem);
  const char* ClassName() const noexcept override { return "ELabError"; }

  const std::filesystem::path& File() const noexcept { return file_; }
  int Line() const noexcept { return line_; }
  const std::string& Field() const noexcept { return field_; }

 private:
  std::filesystem::path file_;
  int line_;
  std::string field_;
};

}  // namespace quenlar
