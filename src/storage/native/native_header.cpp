/*
 * Reads and writes header fields at the fixed offsets of the store format, splits a loaded data
 * file into its header and its records, and tells whether the header's three date-times could be
 * real. Every getter and setter works on the raw byte array, so bytes that no setter touches keep
 * their loaded values. SplitDataFile fills the header that HeaderProblem and the getters then
 * read. Each setter changes only its own offsets, so the setters may run in any order.
 */
#include "storage/native/native_header.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "util/byte_order.h"
#include "util/short_string.h"

namespace quenlar::native {

namespace {

// Date-times of years 1 to 9999, the range every date-time of the system lies in; a value
// outside it cannot have been written by a clock and cannot be formatted.
constexpr double kFirstDay = -693593.0;      // 1 January 0001
constexpr double kAfterLastDay = 2958466.0;  // 1 January 10000

bool PossibleDateTime(double value) {
  // Before 30 December 1899 the time of day lies below the whole day, so a stamp of 1 January
  // 0001 runs down to (but not to) -693594.
  return std::isfinite(value) && value > kFirstDay - 1 && value < kAfterLastDay;
}

// %.15g gives at most 15 significant digits and prints NaN as nan; any such text of a double fits
// in the 40 bytes.
std::string ValueText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace

std::int32_t HeaderKind(const THeaderBytes& header) {
  return GetLE<std::int32_t>(header.data() + kHeaderKindOffset);
}

std::int32_t HeaderVersion(const THeaderBytes& header) {
  return GetLE<std::int32_t>(header.data() + kHeaderVersionOffset);
}

std::string HeaderTag(const THeaderBytes& header) {
  return GetShortString(header.data() + kHeaderTagOffset, kHeaderTagChars);
}

std::string HeaderDescription(const THeaderBytes& header) {
  return GetShortString(header.data() + kHeaderDescriptionOffset, kHeaderDescriptionChars);
}

TDateTime HeaderCreated(const THeaderBytes& header) {
  return GetLE<double>(header.data() + kHeaderCreatedOffset);
}

TDateTime HeaderLastSaved(const THeaderBytes& header) {
  return GetLE<double>(header.data() + kHeaderLastSavedOffset);
}

TDateTime HeaderImported(const THeaderBytes& header) {
  return GetLE<double>(header.data() + kHeaderImportedOffset);
}

std::int32_t HeaderImportFlag(const THeaderBytes& header) {
  return GetLE<std::int32_t>(header.data() + kHeaderImportFlagOffset);
}

// On success the header is copied out, then erased from `bytes`, and the rest is moved into
// `data`, which leaves `bytes` moved-from. On failure only `reason` changes. A 995-byte computers
// file gives 765 data bytes, which is one record.
bool SplitDataFile(std::vector<std::uint8_t>& bytes, std::size_t recordSize, THeaderBytes& header,
                   std::vector<std::uint8_t>& data, std::string& reason) {
  if (bytes.size() < kHeaderSize) {
    reason = "the file is " + std::to_string(bytes.size()) + " bytes long, shorter than its " +
             std::to_string(kHeaderSize) + "-byte header";
    return false;
  }
  const std::size_t dataSize = bytes.size() - kHeaderSize;
  // A header-only file passes with no records, since 0 is a whole multiple of any record size.
  if (dataSize % recordSize != 0) {
    reason = "its data part of " + std::to_string(dataSize) + " bytes is not a whole number of " +
             std::to_string(recordSize) + "-byte records";
    return false;
  }
  std::copy_n(bytes.begin(), kHeaderSize, header.begin());
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderSize));
  data = std::move(bytes);
  return true;
}

std::string HeaderProblem(const THeaderBytes& header) {
  struct TStamp {
    const char* what;
    std::size_t offset;
  };
  static constexpr TStamp kStamps[] = {{"creation", kHeaderCreatedOffset},
                                       {"last-save", kHeaderLastSavedOffset},
                                       {"import", kHeaderImportedOffset}};
  // The stamps are checked in table order and only the first impossible one is reported, with its
  // offset. Kind, version, texts and the import flag are never read here.
  for (const TStamp& stamp : kStamps) {
    const double value = GetLE<double>(header.data() + stamp.offset);
    if (!PossibleDateTime(value)) {
      return std::string("its header holds the impossible ") + stamp.what + " date-time " +
             ValueText(value) + " (offset " + std::to_string(stamp.offset) + ")";
    }
  }
  return {};
}

void SetHeaderIdentity(THeaderBytes& header, std::int32_t kind, std::int32_t version,
                       std::string_view tag) {
  PutLE<std::int32_t>(header.data() + kHeaderKindOffset, kind);
  PutLE<std::int32_t>(header.data() + kHeaderVersionOffset, version);
  PutShortString(header.data() + kHeaderTagOffset, kHeaderTagChars, tag);
}

void SetHeaderDescription(THeaderBytes& header, std::string_view description) {
  PutShortString(header.data() + kHeaderDescriptionOffset, kHeaderDescriptionChars, description);
}

void SetHeaderCreated(THeaderBytes& header, TDateTime value) {
  PutLE<double>(header.data() + kHeaderCreatedOffset, value);
}

void SetHeaderLastSaved(THeaderBytes& header, TDateTime value) {
  PutLE<double>(header.data() + kHeaderLastSavedOffset, value);
}

// The flag's four bytes reach into the reserved word at 228..229, so setting the flag overwrites
// that word too.
void SetHeaderImported(THeaderBytes& header, TDateTime value, std::int32_t flag) {
  PutLE<double>(header.data() + kHeaderImportedOffset, value);
  PutLE<std::int32_t>(header.data() + kHeaderImportFlagOffset, flag);
}

}  // namespace quenlar::native
