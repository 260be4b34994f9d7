#pragma once
// The event log file: fixed 552-byte records appended by the probe and the scheduler service,
// cut down by the probe and the console, read, deleted and exported by the console.
//
// Paths are in system form (backslashes allowed) and are resolved with ToLocalPath. Each
// function works through the file operations it is given (the local file system when none).
// All functions are safe to call from several threads and processes at once: writers serialise
// on an exclusive flock of the log file, readers take a shared one, and a truncation replaces
// the file atomically, so no append is lost or torn.
#include <cstdint>
#include <string>

#include "storage/event_record.h"
#include "storage/record_files.h"
#include "util/exception.h"

namespace quenlar {

QUENLAR_DECLARE_EXCEPTION(EEventLogCorrupt, Exception);

inline constexpr const char* kEventLogCorruptMessage =
    "The Eventlog is corrupt.  Please clear the log.";

// Appends a copy of `record` with the next sequence number and the record marker, and returns
// that sequence number: 0 when the file did not exist (it is created), 1 when it was empty,
// otherwise the last record's number + 1. An incomplete tail after the last whole record is
// overwritten. Raises EInOutError naming the file when the file cannot be opened, read or
// written; the records already in the file are never discarded.
std::int64_t AppendEventRecord(const TzsEventRecord& record, const std::string& path);
std::int64_t AppendEventRecord(const TzsEventRecord& record, const std::string& path,
                               TRecordFiles& files);

// Keeps only the newest `keep` whole records. A file with fewer than `keep` records is left
// unchanged. Every call on an existing file also removes the temporary copies beside it that
// processes which no longer exist left behind (see record_file::RemoveDeadTempFiles). Never
// raises; on any failure the file stays as it was.
void TruncateEventLog(std::int64_t keep, const std::string& path);
void TruncateEventLog(std::int64_t keep, const std::string& path, TRecordFiles& files);

// Reads at most `max` of the newest records, oldest first, into `events` (resized to the
// count) and returns the count. A missing or empty file, or a read failure, gives 0. Raises
// EEventLogCorrupt when the first record or any record read lacks its marker.
int ReadEventLog(int max, TzsEventArray& events, const std::string& path);
int ReadEventLog(int max, TzsEventArray& events, const std::string& path, TRecordFiles& files);

// Deletes the file; a missing file is no error. Raises EInOutError
// "Clear log failed : <system text>".
void ClearEventLog(const std::string& path);
void ClearEventLog(const std::string& path, TRecordFiles& files);

// Copies the file unchanged to `target`, overwriting it. Raises EInOutError
// "Save failed : <system text>".
void ExportEventLog(const std::string& path, const std::string& target);
void ExportEventLog(const std::string& path, const std::string& target, TRecordFiles& files);

}  // namespace quenlar
