#pragma once
// The three forms the report is written in. Text: aligned columns under a header line (tables)
// or labelled lines under section headings (summary), control characters escaped so that texts
// from remote computers cannot steer a terminal. CSV: RFC 4180, a header row, CR LF line ends.
// JSON: one array of objects; the summary is an array of {"section","name","value"} objects.
#include <string>
#include <string_view>
#include <vector>

#include "report_summary.h"
#include "report_table.h"

namespace quenlar {

enum class TReportFormat { Text, Csv, Json };

std::string RenderTable(const TReportTable& table, TReportFormat format);
std::string RenderSummary(const std::vector<TSummaryRow>& rows, TReportFormat format);

// One CSV field: quoted when it holds a comma, a quote, CR or LF, with quotes doubled.
std::string CsvField(std::string_view text);

}  // namespace quenlar
