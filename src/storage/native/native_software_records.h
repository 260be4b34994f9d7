#pragma once
// Title records (134 bytes) and installation records (13 bytes). Pure functions over bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/native/native_store_format.h"
#include "util/byte_order.h"

namespace quenlar::native {

// A new title record: not deleted, the title trimmed and cut to 128 characters, created `today`.
void InitTitleRecord(std::uint8_t* record, std::string_view title, std::uint16_t today);
std::string TitleText(const std::uint8_t* record);  // UTF-8
// Empty for a sound title record; otherwise what is wrong with it.
std::string TitleRecordDamage(const std::uint8_t* record);

// A new installation record: not deleted, created `today`, linking the two records.
void InitInstallRecord(std::uint8_t* record, std::uint32_t computerPosition,
                       std::uint32_t titlePosition, std::uint16_t today);

inline bool TitleDeletedFlag(const std::uint8_t* record) {
  return record[kTitleDeletedOffset] != 0;
}

inline bool InstallDeletedFlag(const std::uint8_t* record) {
  return record[kInstallDeletedOffset] != 0;
}
inline std::uint32_t InstallComputer(const std::uint8_t* record) {
  return GetLE<std::uint32_t>(record + kInstallComputerOffset);
}
inline std::uint32_t InstallTitle(const std::uint8_t* record) {
  return GetLE<std::uint32_t>(record + kInstallTitleOffset);
}
// Sets the flag; the deletion day only moves when the installation was present until now, so
// that it keeps telling when the title went away.
inline void MarkInstallDeleted(std::uint8_t* record, std::uint16_t today) {
  if (record[kInstallDeletedOffset] == 0) {
    record[kInstallDeletedOffset] = 1;
    PutLE<std::uint16_t>(record + kInstallDeletedDayOffset, today);
  }
}

}  // namespace quenlar::native
