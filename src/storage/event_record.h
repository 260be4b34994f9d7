#pragma once
// One event of the event log in memory, and its 552-byte file form. Encoding and decoding are
// pure functions over byte buffers so they can be tested without any file.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/event_log_constants.h"
#include "util/date_time.h"

namespace quenlar {

struct TzsEventRecord {
  std::int64_t SequenceNumber = 0;
  std::int32_t Level = 0;  // severity 0 (emergency) to 7 (debug)
  TDateTime Time = 0;      // local time of the event
  std::string Message;     // UTF-8 in memory; at most 255 Windows-1252 chars in the file
  std::string Computer;    // the computer the event concerns, empty when none
  std::string Program;     // file name of the writing program
  std::string Procedure;   // the procedure that logged the event
  std::uint32_t Marker = 0;

  bool operator==(const TzsEventRecord&) const = default;
};

using TzsEventArray = std::vector<TzsEventRecord>;
using TEventRecordBytes = std::array<std::uint8_t, kEventRecordSize>;

// The file form of `record`, zero-filled; texts longer than their fields are cut.
TEventRecordBytes EncodeEventRecord(const TzsEventRecord& record);
// Reads kEventRecordSize bytes at `bytes`. A length byte beyond its field is clamped.
TzsEventRecord DecodeEventRecord(const std::uint8_t* bytes);
// The marker at the end of a record buffer, without decoding the rest.
std::uint32_t EventRecordMarker(const std::uint8_t* bytes);

// A record as the log call makes it: the message trimmed of blanks (characters up to and
// including the space) at both ends and cut to 255 characters, the other texts cut to 63
// characters, measured in their Windows-1252 form. Sequence number and marker are left zero;
// appending assigns them.
TzsEventRecord MakeEventRecord(std::string_view message, std::int32_t level, TDateTime time,
                               std::string_view program, std::string_view procName,
                               std::string_view computer);

// The 13-character name the console shows for a level; "Unknown Level" outside 0 to 7.
std::string EventLevelName(std::int32_t level);

}  // namespace quenlar
