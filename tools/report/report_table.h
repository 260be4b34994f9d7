#pragma once
// The report's rows before they are written: cells that know whether they hold a text, a number
// or a yes/no, so that JSON can keep numbers as numbers while text and CSV print them alike.
#include <cstdint>
#include <string>
#include <vector>

#include "report_data.h"
#include "util/date_time.h"

namespace quenlar {

struct TReportCell {
  enum class TKind { Empty, Text, Integer, Boolean };
  TKind kind = TKind::Empty;
  std::string text;
  std::int64_t integer = 0;

  static TReportCell Text(std::string value) { return {TKind::Text, std::move(value), 0}; }
  static TReportCell Integer(std::int64_t value) { return {TKind::Integer, {}, value}; }
  static TReportCell Boolean(bool value) { return {TKind::Boolean, {}, value ? 1 : 0}; }
  // "yyyy-mm-dd hh:nn:ss"; empty for 0 (never) and for a value that is no date-time.
  static TReportCell Date(TDateTime value);
};

// The cell as text and CSV show it: yes/no, a decimal number, the text, or nothing.
std::string CellText(const TReportCell& cell);

struct TReportTable {
  std::vector<std::string> columns;
  std::vector<std::vector<TReportCell>> rows;
};

// One row per active computer.
TReportTable ComputersTable(const TReportData& data);
// One row per installation; with `computer` only that computer's (compared without case).
// Raises EReportError when no active computer has that name.
TReportTable SoftwareTable(const TReportData& data, const std::string& computer);

}  // namespace quenlar
