#include "collect/wmi/cim_datetime.h"

#include <algorithm>
#include <cstdint>

#include "collect/wmi/wmi_exception.h"

namespace quenlar {

namespace {

// The digits of text[first, first + count), 1-based as the format is documented; false when a
// character is missing or not a digit.
bool ReadNumber(const std::string& text, std::size_t first, std::size_t count,
                std::int64_t& value) {
  if (text.size() < first - 1 + count) return false;
  value = 0;
  for (std::size_t i = first - 1; i < first - 1 + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Characters 22–25: a sign and the offset in minutes, or ":" and 000 for an interval.
bool ReadOffset(const std::string& text, std::int64_t& minutes) {
  if (text.size() < 25) return false;
  const char sign = text[21];
  if (sign != '+' && sign != '-' && sign != ':') return false;
  if (!ReadNumber(text, 23, 3, minutes)) return false;
  if (sign == '-') minutes = -minutes;
  return true;
}

}  // namespace

TDateTime CimDateTimeToDateTime(const std::string& text) {
  std::string digits = text;
  std::replace(digits.begin(), digits.end(), '*', '0');
  std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micro = 0;
  std::int64_t offset = 0;
  const bool parsed = ReadNumber(digits, 1, 4, year) && ReadNumber(digits, 5, 2, month) &&
                      ReadNumber(digits, 7, 2, day) && ReadNumber(digits, 9, 2, hour) &&
                      ReadNumber(digits, 11, 2, minute) && ReadNumber(digits, 13, 2, second) &&
                      ReadNumber(digits, 16, 6, micro) && ReadOffset(digits, offset);
  try {
    if (!parsed) throw EConvertError(text);
    const int msec = static_cast<int>(micro / 1000);
    const TDateTime time = EncodeTime(static_cast<int>(hour), static_cast<int>(minute),
                                      static_cast<int>(second), msec);
    // The offset is read for validation only: callers compare these values with other local
    // times of the same computer.
    if (year != 0 && month != 0 && day != 0) {
      const TDateTime date =
          EncodeDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
      return date + time;
    }
    std::int64_t days = 0;
    ReadNumber(digits, 1, 8, days);
    return static_cast<TDateTime>(days) + time;
  } catch (const EConvertError&) {
    throw TWmiException("Invaid date format: " + text);
  }
}

}  // namespace quenlar
