#pragma once
// The 765-byte computer record: building its parts from a machine-information record, reading it
// back, and the previous generation's 760-byte record. Pure functions over record bytes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "inventory/machine_info.h"
#include "storage/native/native_store_format.h"
#include "util/byte_order.h"
#include "util/date_time.h"
#include "util/exception.h"

namespace quenlar {
// A damaged store or record; the message names the file or the record position and the field.
QUENLAR_DECLARE_EXCEPTION(ENativeStoreError, Exception);
}  // namespace quenlar

namespace quenlar::native {

using TUserBlock = std::array<std::uint8_t, kUserBlockSize>;

// The 16-bit day number of a date-time: its whole part less 36526 (1 January 2000).
std::uint16_t DayNumber(TDateTime value);
TDateTime DayNumberToDate(std::uint16_t day);

// The check value stored beside the subnet mask and the role bits.
std::uint32_t CheckValue(std::uint32_t subnetMask, std::uint32_t roleBits);

// Records are matched by name or title without letter case and surrounding blanks. Names and
// titles are stored trimmed and cut to their field, and the key of a text handed in is taken
// from that same stored form, so that a text longer than its field still finds the record it
// created instead of adding another one at every scan.
std::string MatchKey(std::string_view utf8, std::size_t maxChars);
std::string StoredKey(const std::uint8_t* field, std::size_t maxChars);

// A new record: all zero but the name (trimmed, cut to its field) and the creation day.
void InitComputerRecord(std::uint8_t* record, std::string_view name, std::uint16_t today);

// Offsets 0..83: user name, logon domain, reserved logon text, logged-on marker.
TUserBlock EncodeUserBlock(const TMachineInfoRec_QS2& info);
// Puts the block into the record; a blank user name in the block keeps the record's previous one.
void ApplyUserBlock(std::uint8_t* record, const TUserBlock& block);

// Offsets 84..726: system, network, hardware, processor, memory and drive fields.
void EncodeHardware(const TMachineInfoRec_QS2& info, std::uint8_t* record);

// Empty for a record that can be read back; otherwise what is wrong with it, naming the field: a
// text length byte beyond its field or a negative (or absurd) drive or processor count.
std::string ComputerRecordDamage(const std::uint8_t* record);

// Reads a record back as the machine-information record the Windows product produced. Raises
// ENativeStoreError naming `position` and the field for a damaged record (above).
void DecodeComputerRecord(const std::uint8_t* record, long position, TMachineInfoRec_QS2& info);

// Converts a 760-byte record of the previous generation into a current one created `today`.
void ConvertLegacyComputer(const std::uint8_t* legacy, std::uint8_t* record, std::uint16_t today);

// Field access.
inline bool ComputerDeletedFlag(const std::uint8_t* record) {
  return record[kDeletedOffset] != 0;
}
inline bool ComputerOnlineFlag(const std::uint8_t* record) {
  return record[kOnlineOffset] != 0;
}
inline std::int32_t ComputerPlatform(const std::uint8_t* record) {
  return GetLE<std::int32_t>(record + kPlatformOffset);
}
inline std::int32_t ComputerMajor(const std::uint8_t* record) {
  return GetLE<std::int32_t>(record + kMajorOffset);
}
inline TDateTime ComputerDate(const std::uint8_t* record, std::size_t offset) {
  return GetLE<double>(record + offset);
}
inline void SetComputerDate(std::uint8_t* record, std::size_t offset, TDateTime value) {
  PutLE<double>(record + offset, value);
}
std::string ComputerName(const std::uint8_t* record);  // as stored, UTF-8

}  // namespace quenlar::native
