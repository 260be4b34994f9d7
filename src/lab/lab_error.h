#pragma once
// The one error a lab raises: a lab is outside input, so every refusal names the file, the line
// and the field, and the loader never crashes or reads outside the lab's directory.
#include <filesystem>
#include <string>
#include <string_view>

#include "util/exception.h"

namespace quenlar {

class ELabError : public Exception {
 public:
  // "FILE:LINE: FIELD: problem"; a line of 0 or an empty field is left out of the text. The text
  // never carries hostile input whole: the file name is shown with its control characters
  // escaped, the field (section and key names from the file) and the problem are cut short.
  // Values quoted in `problem` go through EchoLabValue.
  ELabError(std::filesystem::path file, int line, std::string field, const std::string& problem);
  const char* ClassName() const noexcept override { return "ELabError"; }

  const std::filesystem::path& File() const noexcept { return file_; }
  int Line() const noexcept { return line_; }
  const std::string& Field() const noexcept { return field_; }  // whole, as given

 private:
  std::filesystem::path file_;
  int line_;
  std::string field_;
};

// A value from a lab file as an error quotes it: in double quotes, cut to a short prefix at a
// character boundary, control characters escaped.
std::string EchoLabValue(std::string_view value);

}  // namespace quenlar
