#pragma once
// The averaging of the statistics file as a pure function over its records, apart from the
// file handling of AverageStatsBefore.
#include <cstdint>
#include <string>
#include <vector>

#include "util/date_time.h"

namespace quenlar::stats_detail {

// Rewrites `records` (whole 140-byte records) in place: the samples before the end of the
// hour bucket of `cutOff` become one averaged record per hour, the later ones stay as they
// are. Records may step back in time (a repeated local hour, an unset time stamp): each one
// outside the open bucket starts a bucket of its own. `changed` tells whether any byte changed.
// Returns false, with `records` untouched and `why` set, when the records cannot be averaged
// safely: a record without its marker or with an invalid time stamp, a record before the
// limit that follows one at or after it (it would be dropped), or an invalid cut-off.
bool AverageStatsRecords(std::vector<std::uint8_t>& records, TDateTime cutOff, bool& changed,
                         std::string& why);

}  // namespace quenlar::stats_detail
