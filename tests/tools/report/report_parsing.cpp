/*
 * Turns the text that quenlar-report prints back into rows keyed by column name, so tests can
 * compare reports field by field. ParseRows picks a parser by format: strict CSV, a JSON array of
 * objects, or a text table whose columns line up under their header names. ParseSummary reads
 * summary output, either as a JSON array or as section, name and value triples from CSV or from
 * the indented text layout. Every parser throws std::runtime_error on input it cannot read, so a
 * malformed report fails the test instead of quietly dropping data.
 */
#include "report_parsing.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace quenlar {

// Each record must end in CR LF. A quoted field may hold commas, CR LF, and "" for one quote;
// outside quotes, a bare quote, CR or LF throws. For example, Name,Size CRLF PC1,"a ""b""" CRLF
// gives one row, Name=PC1 and Size=a "b".
std::vector<TParsedRow> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      ++i;
      while (true) {
        if (i >= text.size()) throw std::runtime_error("CSV: unterminated quoted field");
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    }
    if (i < text.size() && text[i] == ',') {
      record.push_back(field);
      field.clear();
      ++i;
    } else if (text.compare(i, 2, "\r\n") == 0) {
      record.push_back(field);
      field.clear();
      records.push_back(record);
      record.clear();
      i += 2;
    } else if (i < text.size()) {
      if (text[i] == '"' || text[i] == '\r' || text[i] == '\n') {
        throw std::runtime_error("CSV: bare quote or line break at byte " + std::to_string(i));
      }
      field += text[i++];
    }
  }
  // Bytes after the last CR LF form an unfinished line, and the text is rejected rather than
  // losing that data.
  if (!record.empty() || !field.empty()) throw std::runtime_error("CSV: last line without CR LF");
  std::vector<TParsedRow> rows;
  if (records.empty()) throw std::runtime_error("CSV: no header row");
  // The first record names the columns. Every later record must have the same number of fields and
  // becomes one row.
  for (std::size_t r = 1; r < records.size(); ++r) {
    if (records[r].size() != records[0].size()) throw std::runtime_error("CSV: ragged row");
    TParsedRow row;
    for (std::size_t c = 0; c < records[0].size(); ++c) row[records[0][c]] = records[r][c];
    rows.push_back(row);
  }
  return rows;
}

// nlohmann::json::parse throws on text that is not JSON. Strings are kept as they are, booleans
// become "yes" or "no" and null becomes empty. Numbers, arrays and objects become their JSON text,
// so 4000 becomes "4000".
std::vector<TParsedRow> ParseJson(const std::string& text) {
  const auto array = nlohmann::json::parse(text);
  if (!array.is_array()) throw std::runtime_error("JSON: not an array");
  std::vector<TParsedRow> rows;
  for (const auto& object : array) {
    TParsedRow row;
    for (const auto& [key, value] : object.items()) {
      if (value.is_string()) {
        row[key] = value.get<std::string>();
      } else if (value.is_boolean()) {
        row[key] = value.get<bool>() ? "yes" : "no";
      } else if (value.is_null()) {
        row[key] = "";
      } else {
        row[key] = value.dump();
      }
    }
    rows.push_back(row);
  }
  return rows;
}

namespace {

// A line as characters: the columns are aligned by characters, and a UTF-8 sequence is one.
std::vector<std::string> Characters(const std::string& line) {
  std::vector<std::string> characters;
  for (char c : line) {
    // A byte of the form 10xxxxxx continues a UTF-8 sequence and is joined to the character before
    // it. "é" (C3 A9) becomes one entry, while a continuation byte at the very start stands alone.
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && !characters.empty()) {
      characters.back() += c;
    } else {
      characters.emplace_back(1, c);
    }
  }
  return characters;
}

// Both bounds are clipped to the line, so a short line gives a short or empty slice and never an
// error.
std::string Slice(const std::vector<std::string>& characters, std::size_t start, std::size_t end) {
  std::string text;
  for (std::size_t i = start; i < end && i < characters.size(); ++i) text += characters[i];
  return text;
}

}  // namespace

std::vector<TParsedRow> ParseTextTable(const std::string& text) {
  std::istringstream in(text);
  std::string header;
  std::getline(in, header);
  // Names are separated by at least two blanks; a name may hold single blanks.
  std::vector<std::pair<std::string, std::size_t>> columns;
  // Each name is stored with the position where it starts. For example, "Name  Free space  Size"
  // gives Name at 0, "Free space" at 6 and Size at 18. Trailing blanks end the loop when
  // find_first_not_of returns npos.
  for (std::size_t at = 0; at < header.size();) {
    std::size_t end = header.find("  ", at);
    if (end == std::string::npos) end = header.size();
    columns.emplace_back(header.substr(at, end - at), at);
    at = header.find_first_not_of(' ', end);
    if (at == std::string::npos) break;
  }
  std::vector<TParsedRow> rows;
  // Every following line becomes a row, an empty line included. Each column runs up to the next
  // column's start, and the last one runs to the end of the line.
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> characters = Characters(line);
    TParsedRow row;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const std::size_t start = columns[c].second;
      const std::size_t end = c + 1 < columns.size() ? columns[c + 1].second : characters.size();
      std::string value = Slice(characters, start, end);
      // Only trailing blanks are removed. A value that is all blanks gets npos from
      // find_last_not_of, which wraps to 0, so the whole value is erased.
      value.erase(value.find_last_not_of(' ') + 1);
      row[columns[c].first] = value;
    }
    rows.push_back(row);
  }
  return rows;
}

// Any format other than "csv" or "json" is read as a text table.
std::vector<TParsedRow> ParseRows(const std::string& format, const std::string& text) {
  if (format == "csv") return ParseCsv(text);
  if (format == "json") return ParseJson(text);
  return ParseTextTable(text);
}

}  // namespace quenlar

namespace quenlar {

// CSV must have the columns Section, Name and Value, and they are renamed to lower-case keys. In
// text, an unindented line starts a section. An indented line splits at the first double blank
// after its two-blank indent, so "  Path  /d/qsr.mdb" gives name Path and value /d/qsr.mdb. A line
// with no double blank throws, and items that come before any heading get an empty section.
std::vector<TParsedRow> ParseSummary(const std::string& format, const std::string& text) {
  if (format == "json") return ParseJson(text);
  std::vector<TParsedRow> rows;
  if (format == "csv") {
    for (const TParsedRow& row : ParseCsv(text)) {
      rows.push_back(
          {{"section", row.at("Section")}, {"name", row.at("Name")}, {"value", row.at("Value")}});
    }
    return rows;
  }
  std::istringstream in(text);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    if (line[0] != ' ') {
      section = line;
      continue;
    }
    const std::size_t gap = line.find("  ", 2);
    if (gap == std::string::npos) throw std::runtime_error("summary line without value: " + line);
    std::string name = line.substr(2, gap - 2);
    const std::size_t value = line.find_first_not_of(' ', gap);
    rows.push_back({{"section", section},
                    {"name", name},
                    {"value", value == std::string::npos ? "" : line.substr(value)}});
  }
  return rows;
}

}  // namespace quenlar
