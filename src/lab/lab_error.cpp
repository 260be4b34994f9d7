#include "lab/lab_error.h"

#include "util/display_text.h"

namespace quenlar {

namespace {

// Legitimate fields ("[Service.NAME] start_mode") fit; a section name of a whole line does not.
constexpr std::size_t kFieldEchoLimit = 2 * kEchoLimit;
// Room for the wording and a few quoted values; a value a caller forgot to cut stops here.
constexpr std::size_t kProblemEchoLimit = 16 * kEchoLimit;

std::string ComposeMessage(const std::filesystem::path& file, int line, const std::string& field,
                           const std::string& problem) {
  std::string text = EscapeControlChars(file.string());
  if (line > 0) text += ":" + std::to_string(line);
  text += ": ";
  if (!field.empty()) text += EchoText(field, kFieldEchoLimit) + ": ";
  return text + EchoText(problem, kProblemEchoLimit);
}

}  // namespace

ELabError::ELabError(std::filesystem::path file, int line, std::string field,
                     const std::string& problem)
    : Exception(ComposeMessage(file, line, field, problem)),
      file_(std::move(file)),
      line_(line),
      field_(std::move(field)) {}

std::string EchoLabValue(std::string_view value) {
  return "\"" + EchoText(value) + "\"";
}

}  // namespace quenlar
