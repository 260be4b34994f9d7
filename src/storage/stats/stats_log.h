#pragma once
// The scan statistics file: one 140-byte record per completed scan run, appended by the probe,
// averaged to one record per hour for samples older than four weeks, and read by time range
// for the console's report charts.
//
// Paths are in system form (backslashes allowed) and are resolved with ToLocalPath; each
// function works through the file operations it is given (the local file system when none).
// Appends
// and the averaging serialise on an exclusive flock of the file, and the averaging replaces
// the file atomically, so an append running beside it is never lost; readers take a shared
// lock and see whole records only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/record_files.h"
#include "storage/stats/quenlar_server_stats.h"
#include "util/date_time.h"
#include "util/exception.h"

namespace quenlar {

QUENLAR_DECLARE_EXCEPTION(EStatsFileCorrupt, Exception);

// Appends the sample with the next sequence number and the record marker, and returns that
// sequence number: 0 when the file did not exist (it is created), 1 when it was empty,
// otherwise the last record's number + 1. An incomplete tail after the last whole record is
// overwritten. Raises EInOutError naming the file when it cannot be opened, read or written;
// the records already in the file are never discarded.
std::int64_t AppendStatsRecord(const TzsQuenlarServerStats& sample, const std::string& path);
std::int64_t AppendStatsRecord(const TzsQuenlarServerStats& sample, const std::string& path,
                               TRecordFiles& files);

// Replaces the samples before `cutOff` (up to the end of the hour bucket of `cutOff`, at
// cutOff + 00:29:59.999) by one averaged sample per hour; the samples after that are kept
// unchanged. Returns true when the file was averaged or had nothing to do (missing, empty,
// already averaged); false when it was left unchanged, with `why` saying so (a length that is
// not a multiple of 140, a record without its marker or with an invalid time, a record before
// the limit that follows one at or after it, a read or write failure). Earlier steps back in
// time are averaged. Also removes the temporary copies beside an existing file that processes
// which no longer exist left behind. Never raises.
bool AverageStatsBefore(const std::string& path, TDateTime cutOff, std::string& why);
bool AverageStatsBefore(const std::string& path, TDateTime cutOff, std::string& why,
                        TRecordFiles& files);

// The samples from the first one at or after `start` to the last one at or before `end` (a
// sample in the same second as a bound counts as inside it), in file order, but always at
// least the first one at or after `start`: a range between two samples returns the later one.
// A missing or empty file, invalid bounds or a read failure give an empty result. Raises
// EStatsFileCorrupt naming the file when its last record lacks the marker. Finds the range
// ends by halving jumps, reading O(log n) records besides the range itself.
std::vector<TzsQuenlarServerStats> ReadStatsRange(const std::string& path, TDateTime start,
                                                  TDateTime end);
std::vector<TzsQuenlarServerStats> ReadStatsRange(const std::string& path, TDateTime start,
                                                  TDateTime end, TRecordFiles& files);

// For tests and benchmarks: the number of records the last ReadStatsRange call on this thread
// read from the file, the range ends' search included.
std::size_t LastStatsRecordsRead();

}  // namespace quenlar
