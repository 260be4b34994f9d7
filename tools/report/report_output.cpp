/*
 * Renders report tables and summary rows as aligned text, as CSV or as JSON. Text output escapes
 * control characters and pads columns by character count. CSV quotes fields where needed and ends
 * each line with CRLF. JSON keeps the column order, maps each cell kind to a JSON type and turns
 * broken UTF-8 into U+FFFD. Both public renderers switch on the format and hand each format to its
 * own helper.
 */
#include "report_output.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "util/display_text.h"

namespace quenlar {
namespace {

using json = nlohmann::ordered_json;  // keeps the columns in their order

// Columns line up by characters, not bytes: a UTF-8 sequence is one character.
std::size_t DisplayWidth(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" stored as C3 A9
    // counts as 1; wide and combining characters get no special treatment.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string Padded(const std::string& text, std::size_t width) {
  const std::size_t shown = DisplayWidth(text);
  // Text already at or past the width is returned as it is, so a column is never truncated.
  return shown >= width ? text : text + std::string(width - shown, ' ');
}

json CellJson(const TReportCell& cell) {
  switch (cell.kind) {
    case TReportCell::TKind::Text:
      return cell.text;
    case TReportCell::TKind::Integer:
      return cell.integer;
    case TReportCell::TKind::Boolean:
      // Booleans are kept in the integer field, and any non-zero value becomes true.
      return cell.integer != 0;
    case TReportCell::TKind::Empty:
      break;
  }
  // Empty cells become JSON null.
  return nullptr;
}

// Texts from the stores need not be valid UTF-8; a broken sequence becomes U+FFFD rather than
// failing the whole report.
std::string Dump(const json& value) {
  // The JSON is indented by 2 with ASCII escaping off, so non-ASCII text stays UTF-8.
  return value.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += CsvField(fields[i]);
  }
  // Each line ends with CRLF, as RFC 4180 requires.
  return line + "\r\n";
}

std::string TextTable(const TReportTable& table) {
  std::vector<std::vector<std::string>> lines;
  // The header line is not passed through EscapeControlChars; only the cell texts are.
  lines.push_back(table.columns);
  for (const auto& row : table.rows) {
    std::vector<std::string> line;
    for (const TReportCell& cell : row) line.push_back(EscapeControlChars(CellText(cell)));
    lines.push_back(std::move(line));
  }
  std::vector<std::size_t> widths(table.columns.size(), 0);
  for (const auto& line : lines) {
    // Widths cover only as many cells as there are columns; a row with extra cells still prints
    // them, unaligned.
    for (std::size_t i = 0; i < line.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], DisplayWidth(line[i]));
    }
  }
  std::string out;
  for (const auto& line : lines) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      // Two spaces separate the columns and the last cell is not padded; trailing spaces left by
      // empty last cells are then trimmed.
      text += i + 1 < line.size() ? Padded(line[i], widths[i]) + "  " : line[i];
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out += text + "\n";
  }
  return out;
}

std::string TextSummary(const std::vector<TSummaryRow>& rows) {
  std::string out;
  for (std::size_t first = 0; first < rows.size();) {
    std::size_t end = first;
    std::size_t width = 0;
    // Sections are runs of equal section names, and the name width is computed for each run.
    while (end < rows.size() && rows[end].section == rows[first].section) {
      width = std::max(width, DisplayWidth(EscapeControlChars(rows[end].name)));
      ++end;
    }
    // A blank line separates sections.
    if (!out.empty()) out += "\n";
    out += rows[first].section + "\n";
    for (std::size_t i = first; i < end; ++i) {
      out += "  " + Padded(EscapeControlChars(rows[i].name), width) + "  " +
             EscapeControlChars(CellText(rows[i].value)) + "\n";
    }
    first = end;
  }
  return out;
}

}  // namespace

std::string CsvField(std::string_view text) {
  // Fields with no comma, quote, CR or LF stay bare. Otherwise quotes are doubled and the field is
  // wrapped; for example, say "hi" becomes "say ""hi""".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string RenderTable(const TReportTable& table, TReportFormat format) {
  switch (format) {
    case TReportFormat::Text:
      return TextTable(table);
    case TReportFormat::Csv: {
      std::string out = CsvLine(table.columns);
      for (const auto& row : table.rows) {
        std::vector<std::string> fields;
        for (const TReportCell& cell : row) fields.push_back(CellText(cell));
        out += CsvLine(fields);
      }
      return out;
    }
    case TReportFormat::Json: {
      json array = json::array();
      for (const auto& row : table.rows) {
        json object = json::object();
        // Cells past the column count are dropped, and a short row gives an object with fewer
        // keys.
        for (std::size_t i = 0; i < row.size() && i < table.columns.size(); ++i) {
          object[table.columns[i]] = CellJson(row[i]);
        }
        array.push_back(std::move(object));
      }
      return Dump(array);
    }
  }
  // This is reached only for a format value outside the enum.
  return {};
}

std::string RenderSummary(const std::vector<TSummaryRow>& rows, TReportFormat format) {
  switch (format) {
    case TReportFormat::Text:
      return TextSummary(rows);
    case TReportFormat::Csv: {
      std::string out = CsvLine({"Section", "Name", "Value"});
      for (const TSummaryRow& row : rows) {
        out += CsvLine({row.section, row.name, CellText(row.value)});
      }
      return out;
    }
    case TReportFormat::Json: {
      json array = json::array();
      for (const TSummaryRow& row : rows) {
        array.push_back(
            {{"section", row.section}, {"name", row.name}, {"value", CellJson(row.value)}});
      }
      return Dump(array);
    }
  }
  return {};
}

}  // namespace quenlar
