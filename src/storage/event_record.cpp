/*
 * Converts event records between their in-memory form and the fixed file layout. EncodeEventRecord
 * writes each number little-endian at its offset and each text as a length byte followed by its
 * characters. DecodeEventRecord reads the fields back, and EventRecordMarker reads only the
 * trailing marker. MakeEventRecord builds the record that the log call appends and cuts texts to
 * their Windows-1252 length, so encoding later has nothing to cut. EventLevelName gives the level
 * label that the console shows.
 */
#include "storage/event_record.h"

#include <algorithm>
#include <cstring>

#include "util/byte_order.h"
#include "util/short_string.h"
#include "util/string_utils.h"
#include "util/text_encoding.h"

namespace quenlar {

namespace {

// Log texts are nearly always plain ASCII, which is its own Windows-1252 form; copying it
// directly keeps the conversion off the append path.
void PutText(std::uint8_t* field, std::size_t maxChars, std::string_view utf8) {
  const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) {
    PutShortString(field, maxChars, utf8);
    return;
  }
  // A 300-character ASCII message gets length byte 255 followed by its first 255 bytes. Every max
  // here is at most 255, so the length fits in one byte.
  const std::size_t length = std::min(utf8.size(), maxChars);
  field[0] = static_cast<std::uint8_t>(length);
  std::memcpy(field + 1, utf8.data(), length);
}

}  // namespace

TEventRecordBytes EncodeEventRecord(const TzsEventRecord& record) {
  // Zero-initialised, so bytes outside every field and the unused tail of each text field stay
  // zero.
  TEventRecordBytes bytes{};
  std::uint8_t* at = bytes.data();
  PutLE<std::int64_t>(at + kEventSequenceOffset, record.SequenceNumber);
  PutLE<std::int32_t>(at + kEventLevelOffset, record.Level);
  PutLE<double>(at + kEventTimeOffset, record.Time);
  PutText(at + kEventMessageOffset, kEventMessageMaxChars, record.Message);
  PutText(at + kEventComputerOffset, kEventNameMaxChars, record.Computer);
  PutText(at + kEventProgramOffset, kEventNameMaxChars, record.Program);
  PutText(at + kEventProcedureOffset, kEventNameMaxChars, record.Procedure);
  // Written as the record holds it. MakeEventRecord leaves the marker zero, and the append stamps
  // the real marker into the bytes.
  PutLE<std::uint32_t>(at + kEventMarkerOffset, record.Marker);
  return bytes;
}

TzsEventRecord DecodeEventRecord(const std::uint8_t* bytes) {
  TzsEventRecord record;
  record.SequenceNumber = GetLE<std::int64_t>(bytes + kEventSequenceOffset);
  record.Level = GetLE<std::int32_t>(bytes + kEventLevelOffset);
  record.Time = GetLE<double>(bytes + kEventTimeOffset);
  record.Message = GetShortString(bytes + kEventMessageOffset, kEventMessageMaxChars);
  record.Computer = GetShortString(bytes + kEventComputerOffset, kEventNameMaxChars);
  record.Program = GetShortString(bytes + kEventProgramOffset, kEventNameMaxChars);
  record.Procedure = GetShortString(bytes + kEventProcedureOffset, kEventNameMaxChars);
  record.Marker = EventRecordMarker(bytes);
  return record;
}

std::uint32_t EventRecordMarker(const std::uint8_t* bytes) {
  return GetLE<std::uint32_t>(bytes + kEventMarkerOffset);
}

namespace {

// Cuts in the file's code page so the record in memory holds exactly what the file will hold.
std::string CutToField(std::string_view utf8, std::size_t maxChars) {
  std::string single = Utf8ToCp1252(utf8);
  // When the Windows-1252 form already fits, the UTF-8 text is returned unchanged instead of being
  // converted twice.
  if (single.size() <= maxChars) return std::string(utf8);
  single.resize(maxChars);
  // For example, 300 "é" are 600 UTF-8 bytes but 300 single bytes. They are cut to 255 and come
  // back as 510 UTF-8 bytes.
  return Cp1252ToUtf8(single);
}

}  // namespace

TzsEventRecord MakeEventRecord(std::string_view message, std::int32_t level, TDateTime time,
                               std::string_view program, std::string_view procName,
                               std::string_view computer) {
  TzsEventRecord record;
  record.Level = level;
  record.Time = time;
  // Only the message is trimmed; the names are cut but keep their blanks.
  record.Message = CutToField(Trim(message), kEventMessageMaxChars);
  record.Computer = CutToField(computer, kEventNameMaxChars);
  record.Program = CutToField(program, kEventNameMaxChars);
  record.Procedure = CutToField(procName, kEventNameMaxChars);
  return record;
}

std::string EventLevelName(std::int32_t level) {
  // Each name is padded with spaces to 13 characters, the width of "Unknown Level".
  static constexpr const char* kNames[] = {"Emergency    ", "Alert        ", "Critical     ",
                                           "Error        ", "Warning      ", "Notice       ",
                                           "Information  ", "Debug        "};
  // Negative levels and levels above 7 get the fallback text, so the index never leaves the table.
  if (level < 0 || level > 7) return "Unknown Level";
  return kNames[level];
}

}  // namespace quenlar
