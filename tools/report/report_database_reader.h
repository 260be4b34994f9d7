#pragma once
// Reads the inventory database (qsr.mdb) for the report. The probe may be scanning into it, so
// the file is opened read-only through SQLite itself: nothing is upgraded, written or compacted.
#include <string>

#include "report_data.h"

namespace quenlar {

// The schema version the report's statements are written for.
inline constexpr int kReportDatabaseVersion = 10;

// Fills computers, installs and the two counts of `data` from the database at `localPath`.
// Raises EReportError naming the file when it cannot be opened, is not an SQLite database,
// has an older schema than version 10 or cannot be read.
void LoadFromDatabase(const std::string& localPath, TReportData& data);

}  // namespace quenlar
