#pragma once
// One scan statistics sample: the state of the whole inventory at the end of a scan run, with
// the run's duration and mean echo time. The probe appends one per run to the statistics file;
// the console's report charts read them back.
#include <cstdint>

#include "storage/database_stats.h"
#include "util/date_time.h"

namespace quenlar {

struct TzsQuenlarServerStats {
  // Set by the append in the file and copied back by the reader; a run leaves both 0.
  std::int64_t SequenceNumber = 0;
  std::uint32_t Marker = 0;
  TDateTime TimeStamp = 0;
  TzsDatabaseStats Database;    // utilisations, 12 shares, 7 counts, 4 floats
  std::uint16_t AvgPingMS = 0;  // mean echo round trip of the run; 0 when no echo succeeded
  float ScanDurationDays = 0;   // run duration in days

  bool operator==(const TzsQuenlarServerStats&) const = default;
};

}  // namespace quenlar
