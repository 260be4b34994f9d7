#pragma once
// The inventory statistics computed by walking every record of the native store, for runs
// without the SQL database.
#include "logging/log_event.h"
#include "storage/database_stats.h"

namespace quenlar {

class TSoftwareDataBase;

// Fills `stats` from the store; a record that cannot be read is reported at level 4 and skipped.
void GetAllDatabaseStats(TSoftwareDataBase& store, TzsDatabaseStats& stats, const TLogEvent& log);

}  // namespace quenlar
