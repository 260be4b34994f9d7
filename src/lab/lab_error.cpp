#include "lab/lab_error.h"

namespace quenlar {

namespace {

std::string ComposeMessage(const std::filesystem::path& file, int line, const std::string& field,
                           const std::string& problem) {
  std::string text = file.string();
  if (line > 0) text += ":" + std::to_string(line);
  text += ": ";
  if (!field.empty()) text += field + ": ";
  return text + problem;
}

}  // namespace

ELabError::ELabError(std::filesystem::path file, int line, std::string field,
                     const std::string& problem)
    : Exception(ComposeMessage(file, line, field, problem)),
      file_(std::move(file)),
      line_(line),
      field_(std::move(field)) {}

}  // namespace quenlar
