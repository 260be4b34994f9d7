/*
 * Reads one lab file under the bounds of lab_limits.h and splits it into sections of key/value
 * entries. ReadLabIni checks that the path is a regular file, not a link, and within the size
 * limit, then reads its bytes; ParseLabIni numbers the lines with LF-only breaks and refuses
 * over-long or unclean lines before looking at their kind. Errors name the best field the line's
 * start gives, through FieldOfLine. QuoteLabValue writes a value so that this parser's quote
 * stripping returns it unchanged.
 */
#include "lab/lab_ini.h"

#include <fstream>
#include <system_error>

#include "lab/lab_error.h"
#include "lab/lab_limits.h"
#include "lab/lab_text.h"
#include "util/ini_lines.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

bool IsEnclosedInQuotes(std::string_view value) {
  // Two characters at least, so a lone '"' is not taken for both quotes.
  return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

// A refused line may hold any character; only spaces and tabs surround the key named in the
// message.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The field a refused line belongs to, as far as its start tells: "[Section] key".
std::string FieldOfLine(const TLabIniFile& file, std::string_view line) {
  // Only the first 64 bytes are searched for '=', and a key is echoed only if it is clean text.
  // Otherwise the message names the section alone. For example, section "Host" with the line "
  // name = x" gives "[Host] name".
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
  // symlink_status does not follow links, so a link to a regular file is refused.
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
  // The buffer shrinks to what was actually read, so a file that shrank after the size check is
  // parsed at its real length.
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
  // These three bytes are removed only at the very start, before any line is split or numbered.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  for (const TIniLine& line : SplitIniLines(text, TIniLineEnds::LfOnly)) {
    const int lineNumber = line.number;
    // Length is checked before content, so a long line is reported as long even if it also holds
    // control characters.
    if (line.raw.size() > kLabMaxLineBytes) {
      throw ELabError(path, lineNumber, FieldOfLine(file, line.raw),
                      "line longer than " + std::to_string(kLabMaxLineBytes) + " bytes");
    }
    // Only tabs remain below the space in a clean line, so the blanks trimmed are spaces and
    // tabs.
    if (!IsLabCleanText(line.raw)) {
      throw ELabError(path, lineNumber, FieldOfLine(file, line.raw),
                      "control character or invalid UTF-8 in line");
    }
    switch (line.kind) {
      case TIniLineKind::Blank:
      case TIniLineKind::Comment:
        continue;
      case TIniLineKind::UnclosedSection:
        throw ELabError(path, lineNumber, "", "section line without ']'");
      case TIniLineKind::Section:
        if (line.name.empty()) throw ELabError(path, lineNumber, "", "empty section name");
        file.sections.push_back(TLabIniSection{std::string(line.name), lineNumber, {}});
        continue;
      case TIniLineKind::Entry:
      case TIniLineKind::NoEquals:
        break;
    }
    // With no section yet, FieldOfLine names the key alone.
    if (file.sections.empty()) {
      throw ELabError(path, lineNumber, FieldOfLine(file, line.text),
                      "entry before the first section");
    }
    TLabIniEntry entry;
    entry.line = lineNumber;
    // A line without "=" keeps its whole trimmed text as key, with hasValue false; TLabFields
    // still refuses such an entry when it reads the section.
    if (line.kind == TIniLineKind::NoEquals) {
      if (!allowBareKeys) throw ELabError(path, lineNumber, "", "line is not \"key = value\"");
      entry.key = std::string(line.text);
      entry.hasValue = false;
    } else {
      entry.key = std::string(line.name);
      std::string_view value = line.value;
      // Only one pair is removed: the value "a" in quotes gives a, and a value wrapped in two
      // pairs keeps the inner pair.
      if (IsEnclosedInQuotes(value)) value = value.substr(1, value.size() - 2);
      entry.value = std::string(value);
    }
    // Checked after both branches, so "= x" fails here as an empty key.
    if (entry.key.empty()) throw ELabError(path, lineNumber, "", "empty key");
    file.sections.back().entries.push_back(std::move(entry));
  }
  return file;
}

std::string QuoteLabValue(std::string_view value) {
  // For example, " a" is written as " a" in quotes, and a value already in quotes gains an outer
  // pair that the parser strips again. An empty value is written as it is.
  bool blankAround = !value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                                        value.back() == ' ' || value.back() == '\t');
  if (blankAround || IsEnclosedInQuotes(value)) return "\"" + std::string(value) + "\"";
  return std::string(value);
}

}  // namespace quenlar
