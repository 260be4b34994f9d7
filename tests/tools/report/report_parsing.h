#pragma once
// The report's output read back into rows of named fields, whatever its format, so that one
// check serves text, CSV and JSON alike.
#include <map>
#include <string>
#include <vector>

namespace quenlar {

using TParsedRow = std::map<std::string, std::string>;

// RFC 4180 with a header row; raises std::runtime_error for a malformed record.
std::vector<TParsedRow> ParseCsv(const std::string& text);
// One array of objects; numbers and yes/no are given back as the text format writes them.
std::vector<TParsedRow> ParseJson(const std::string& text);
// Aligned columns under a header line; a column starts where its name starts in the header.
std::vector<TParsedRow> ParseTextTable(const std::string& text);
std::vector<TParsedRow> ParseRows(const std::string& format, const std::string& text);

}  // namespace quenlar

namespace quenlar {

// The summary as rows with the fields "section", "name" and "value".
std::vector<TParsedRow> ParseSummary(const std::string& format, const std::string& text);

}  // namespace quenlar
