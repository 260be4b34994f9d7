#include "lab/lab_ini.h"

#include <fstream>
#include <system_error>

#include "lab/lab_error.h"
#include "lab/lab_limits.h"
#include "lab/lab_text.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

bool IsEnclosedInQuotes(std::string_view value) {
  return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

// Only spaces and tabs surround a value; other characters below the space are refused earlier.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The field a refused line belongs to, as far as its start tells: "[Section] key".
std::string FieldOfLine(const TLabIniFile& file, std::string_view line) {
  std::string field = file.sections.empty() ? "" : "[" + file.sections.back().name + "]";
  std::string_view head = line.substr(0, 64);
  std::size_t equals = head.find('=');
  if (equals == std::string_view::npos) return field;
  std::string key(TrimBlanks(head.substr(0, equals)));
  if (!IsLabCleanText(key)) return field;
  return field.empty() ? key : field + " " + key;
}

}  // namespace

TLabIniFile ReadLabIni(const std::filesystem::path& path, bool allowBareKeys) {
  std::error_code error;
  auto status = std::filesystem::symlink_status(path, error);
  if (error || !std::filesystem::is_regular_file(status)) {
    throw ELabError(path, 0, "", "not a regular file");
  }
  auto size = std::filesystem::file_size(path, error);
  if (error) throw ELabError(path, 0, "", "cannot read: " + error.message());
  if (size > kLabMaxFileBytes) {
    throw ELabError(path, 0, "", "file larger than " + std::to_string(kLabMaxFileBytes) + " bytes");
  }
  std::ifstream stream(path, std::ios::binary);
  if (!stream) throw ELabError(path, 0, "", "cannot open");
  // Read at most one byte past the limit, so a file that grew meanwhile is still refused.
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  stream.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(stream.gcount()));
  if (text.size() > kLabMaxFileBytes) {
    throw ELabError(path, 0, "", "file larger than " + std::to_string(kLabMaxFileBytes) + " bytes");
  }
  return ParseLabIni(path, text, allowBareKeys);
}

TLabIniFile ParseLabIni(const std::filesystem::path& path, std::string_view text,
                        bool allowBareKeys) {
  TLabIniFile file;
  file.path = path;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kLabMaxLineBytes) {
      throw ELabError(path, lineNumber, FieldOfLine(file, line),
                      "line longer than " + std::to_string(kLabMaxLineBytes) + " bytes");
    }
    if (!IsLabCleanText(line)) {
      throw ELabError(path, lineNumber, FieldOfLine(file, line),
                      "control character or invalid UTF-8 in line");
    }
    line = TrimBlanks(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') throw ELabError(path, lineNumber, "", "section line without ']'");
      std::string name(TrimBlanks(line.substr(1, line.size() - 2)));
      if (name.empty()) throw ELabError(path, lineNumber, "", "empty section name");
      file.sections.push_back(TLabIniSection{std::move(name), lineNumber, {}});
      continue;
    }
    if (file.sections.empty()) {
      throw ELabError(path, lineNumber, FieldOfLine(file, line), "entry before the first section");
    }
    TLabIniEntry entry;
    entry.line = lineNumber;
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      if (!allowBareKeys) throw ELabError(path, lineNumber, "", "line is not \"key = value\"");
      entry.key = std::string(line);
      entry.hasValue = false;
    } else {
      entry.key = std::string(TrimBlanks(line.substr(0, equals)));
      std::string_view value = TrimBlanks(line.substr(equals + 1));
      if (IsEnclosedInQuotes(value)) value = value.substr(1, value.size() - 2);
      entry.value = std::string(value);
    }
    if (entry.key.empty()) throw ELabError(path, lineNumber, "", "empty key");
    file.sections.back().entries.push_back(std::move(entry));
  }
  return file;
}

std::string QuoteLabValue(std::string_view value) {
  bool blankAround = !value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                                        value.back() == ' ' || value.back() == '\t');
  if (blankAround || IsEnclosedInQuotes(value)) return "\"" + std::string(value) + "\"";
  return std::string(value);
}

}  // namespace quenlar
