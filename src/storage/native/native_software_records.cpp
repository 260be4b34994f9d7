/*
 * Fills new title and installation records, and reads and checks a title record's text, at the
 * offsets of the store format. Both initialisers zero the whole record first, so the deleted flag
 * and the deletion day start at 0.
 */
#include "storage/native/native_software_records.h"

#include <cstring>

#include "util/short_string.h"
#include "util/string_utils.h"

namespace quenlar::native {

void InitTitleRecord(std::uint8_t* record, std::string_view title, std::uint16_t today) {
  std::memset(record, 0, kTitleSize);
  PutShortString(record + kTitleTextOffset, kTitleChars, Trim(title));
  PutLE<std::uint16_t>(record + kTitleCreatedDayOffset, today);
}

std::string TitleText(const std::uint8_t* record) {
  return GetShortString(record + kTitleTextOffset, kTitleChars);
}

std::string TitleRecordDamage(const std::uint8_t* record) {
  const std::uint8_t length = record[kTitleTextOffset];
  // A length byte of 0 to 128 is readable; a length byte of 129 to 255 cannot fit the field.
  if (length <= kTitleChars) return {};
  return "the text length " + std::to_string(length) + " of its title exceeds its " +
         std::to_string(kTitleChars) + " characters";
}

void InitInstallRecord(std::uint8_t* record, std::uint32_t computerPosition,
                       std::uint32_t titlePosition, std::uint16_t today) {
  std::memset(record, 0, kInstallSize);
  PutLE<std::uint16_t>(record + kInstallCreatedDayOffset, today);
  PutLE<std::uint32_t>(record + kInstallComputerOffset, computerPosition);
  PutLE<std::uint32_t>(record + kInstallTitleOffset, titlePosition);
}

}  // namespace quenlar::native
