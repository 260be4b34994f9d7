/*
 * Converts day-count date-time doubles to and from calendar fields, Unix seconds and formatted
 * text. Encoding turns the civil date into a day number and adds the Unix-epoch offset. Every
 * decoding call (DecodeDate, DecodeTime, DayOfWeek, DateOf, TimeOf) first goes through ToStamp,
 * which range-checks the value and rounds it to whole milliseconds, so they all agree on the same
 * rounded value. Unix conversions use the C library's local-time functions after refreshing the
 * time zone. FormatDateTime decodes once and then walks the format one token run at a time.
 */
#include "util/date_time.h"

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "util/clock.h"
#include "util/exception.h"

namespace quenlar {

namespace {

// Integer twin of kMSecsPerDay, so ToStamp can split a millisecond count with exact integer
// division.
constexpr std::int64_t kMSecsPerDayInt = 86400000;
// 1 January 1970 counted from 30 December 1899.
constexpr std::int64_t kUnixEpochDays = 25569;
// Years 1 through 9999, the range every date-time must lie in.
constexpr std::int64_t kMinDays = -693593;
constexpr std::int64_t kMaxDays = 2958465;

// Indexed by month - 1.
const char* const kShortMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonthNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
// Indexed by DayOfWeek - 1, so index 0 is Sunday.
const char* const kShortDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

// 1900 is not a leap year, but 2000 is.
bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Needs month in 1..12. EncodeDate checks the month before it calls this, so the table is never
// indexed out of range.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return (month == 2 && IsLeapYear(year)) ? 29 : kDays[month - 1];
}

// Days since 1 January 1970 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so Jan and Feb belong to the previous year and the leap day is the
  // last day of its year. Example, 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and
  // 4*146097+135080-719468 gives 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil. z=0 yields 1970-01-01, and negative z is handled by flooring the era.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

// A date-time split into whole days (truncated toward zero) and the milliseconds of the time of
// day (the absolute fraction), after rounding to the nearest millisecond as the original did.
struct TStamp {
  std::int64_t days;
  std::int64_t msOfDay;
};

// The bounds allow one day of slack so that the check happens before rounding. The day check after
// rounding then rejects whatever lies in the slack band.
TStamp ToStamp(TDateTime value) {
  // Checked before any conversion: a corrupt value must not reach an integer cast.
  if (!std::isfinite(value) || value < static_cast<double>(kMinDays) - 1 ||
      value > static_cast<double>(kMaxDays) + 1) {
    throw EConvertError("Invalid date-time value " + std::to_string(value));
  }
  // Example: 0.5 becomes 43200000 ms.
  auto total = static_cast<std::int64_t>(std::llround(value * kMSecsPerDay));
  TStamp stamp{total / kMSecsPerDayInt, total % kMSecsPerDayInt};
  // C++ division truncates toward zero. Example: -1.25 gives total -108000000, days -1 and ms
  // -21600000, flipped to 21600000, so the value means 1899-12-29 06:00.
  if (stamp.msOfDay < 0) stamp.msOfDay = -stamp.msOfDay;
  if (stamp.days < kMinDays || stamp.days > kMaxDays) {
    throw EConvertError("Invalid date-time value " + std::to_string(value));
  }
  return stamp;
}

// Example: date -1 and time 0.25 give -1.25, the form ToStamp decodes back to day -1 at 06:00.
TDateTime Compose(TDateTime date, TDateTime time) {
  // Before 1899-12-30 the time is kept as an absolute fraction beneath the negative day.
  return date < 0 ? date - time : date + time;
}

// The 9e18 bound stays below the int64 maximum (about 9.22e18), so llround always gets a value
// that fits. NaN or infinity throws instead.
std::int64_t SafeRound(double value) {
  if (!std::isfinite(value) || std::fabs(value) > 9.0e18) {
    throw EConvertError("Invalid date-time difference");
  }
  return static_cast<std::int64_t>(std::llround(value));
}

}  // namespace

// Goes through the installed clock, so a test clock's virtual time shows here too.
TDateTime Now() {
  return CurrentClock()->Now();
}

TDateTime Date() {
  return DateOf(Now());
}

// The month is tested before DaysInMonth because the || short-circuits, keeping the table index
// valid.
TDateTime EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    throw EConvertError("Invalid argument to date encode");
  }
  // Example: 1970-01-01 gives 0 + 25569 = 25569.
  return static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
      kUnixEpochDays);
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
      msec > 999) {
    throw EConvertError("Invalid argument to time encode");
  }
  // Example: 12:00:00.000 gives 43200000 / 86400000 = 0.5. The largest count, 86399999, fits an
  // int.
  return static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / kMSecsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  return Compose(EncodeDate(year, month, day), EncodeTime(hour, minute, second, msec));
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  // The stamp's day is relative to 1899-12-30, so the epoch offset is removed before the civil
  // conversion.
  CivilFromDays(ToStamp(value).days - kUnixEpochDays, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
  std::int64_t ms = ToStamp(value).msOfDay;
  // Example: 45296789 ms gives 789 ms, 56 s, 34 min and 12 h.
  msec = static_cast<int>(ms % 1000);
  second = static_cast<int>(ms / 1000 % 60);
  minute = static_cast<int>(ms / 60000 % 60);
  hour = static_cast<int>(ms / 3600000);
}

int DayOfWeek(TDateTime value) {
  // Day 0 (1899-12-30) was a Saturday.
  std::int64_t days = ToStamp(value).days;
  // Adding 7 after the first % corrects C++'s negative remainders. Example: day -7 gives (-1 + 7)
  // % 7 = 6, so 7 (Saturday). Day -1 gives 6 (Friday).
  return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

TDateTime DateOf(TDateTime value) {
  return static_cast<double>(ToStamp(value).days);
}

// The fraction is always non-negative, even for dates before 1899-12-30.
TDateTime TimeOf(TDateTime value) {
  return static_cast<double>(ToStamp(value).msOfDay) / kMSecsPerDay;
}

namespace {
// localtime_r alone keeps the zone it first saw; tzset picks up a changed TZ, or a changed
// /etc/localtime, but reads the zone file's status on every call. Each thread asks again when
// TZ changes and otherwise at most once a second, without a lock shared between threads.
void RefreshTimeZone() {
  // Each thread keeps its own copy of this state, so no lock is needed.
  thread_local std::string lastZone;
  thread_local bool asked = false;
  thread_local std::chrono::steady_clock::time_point lastAsked;
  const char* zone = std::getenv("TZ");
  // The "=" prefix keeps an unset TZ (empty string) apart from a TZ set to the empty string ("=").
  std::string current = zone != nullptr ? std::string("=") + zone : std::string();
  auto now = std::chrono::steady_clock::now();
  // This skips tzset only when TZ is unchanged and the last call was under a second ago.
  if (asked && current == lastZone && now - lastAsked < std::chrono::seconds(1)) return;
  tzset();
  asked = true;
  lastZone = std::move(current);
  lastAsked = now;
}
}  // namespace

TDateTime DateTimeFromUnix(std::int64_t unixSeconds, int msec) {
  // Fold an out-of-range millisecond count into the seconds.
  unixSeconds += msec / 1000;
  // Example: msec 2500 adds 2 s and leaves 500. Example: msec -1 keeps the seconds, then becomes
  // 999 with one second taken off.
  msec %= 1000;
  if (msec < 0) {
    msec += 1000;
    --unixSeconds;
  }
  auto seconds = static_cast<time_t>(unixSeconds);
  tm local{};
  RefreshTimeZone();
  // localtime_r returns null when the seconds cannot be shown as a local time.
  if (localtime_r(&seconds, &local) == nullptr) {
    throw EConvertError("Invalid system time " + std::to_string(unixSeconds));
  }
  // A leap second is shown as the last second of its minute.
  int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  // EncodeDateTime throws EConvertError when the local year falls outside 1..9999.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, second, msec);
}

// Milliseconds are decoded but dropped, since tm holds whole seconds.
std::int64_t UnixFromDateTime(TDateTime value) {
  int year, month, day, hour, minute, second, msec;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // let the time zone rules decide
  return static_cast<std::int64_t>(mktime(&local));
}

std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
  // fabs makes the order of a and b irrelevant. SafeRound throws on NaN or an absurd span.
  return SafeRound(std::fabs(a - b) * kMSecsPerDay);
}

std::int64_t SecondsBetween(TDateTime a, TDateTime b) {
  // From the rounded milliseconds, so 10 s that are stored as 9.99999… s still count as 10.
  return MilliSecondsBetween(a, b) / 1000;
}

int CompareDateTime(TDateTime a, TDateTime b) {
  // Differences under one millisecond compare equal.
  if (std::fabs(a - b) < 1.0 / kMSecsPerDay) return 0;
  return a < b ? -1 : 1;
}

namespace {

// Pads with zeros on the left only. Example: value 7 with minDigits 2 gives "07", and 2024 with 2
// stays "2024".
void AppendNumber(std::string& out, std::int64_t value, int minDigits) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < minDigits) {
    out.append(static_cast<std::size_t>(minDigits) - digits.size(), '0');
  }
  out += digits;
}

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Requires pos <= text.size(), because the size_t subtraction would wrap otherwise. Every caller
// passes a pos inside the text.
bool StartsNoCase(std::string_view text, std::size_t pos, std::string_view what) {
  if (text.size() - pos < what.size()) return false;
  for (std::size_t i = 0; i < what.size(); ++i) {
    if (Upper(text[pos + i]) != Upper(what[i])) return false;
  }
  return true;
}

// An hour token shows 12-hour time when an am/pm marker follows it before the next hour token.
bool HourUses12(std::string_view format, std::size_t pos) {
  char quote = 0;
  for (std::size_t i = pos; i < format.size(); ++i) {
    char c = format[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == 'a' || c == 'A') {
      return StartsNoCase(format, i, "am/pm") || StartsNoCase(format, i, "a/p") ||
             StartsNoCase(format, i, "ampm");
    } else if (c == 'h' || c == 'H') {
      return false;
    }
  }
  return false;
}

}  // namespace

// Decoding happens before any output, so an invalid value throws EConvertError and returns no
// partial text.
std::string FormatDateTime(std::string_view format, TDateTime value) {
  int year, month, day, hour, minute, second, msec;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
  const int weekDay = DayOfWeek(value) - 1;

  std::string out;
  char lastToken = 0;
  std::size_t pos = 0;
  while (pos < format.size()) {
    const char c = format[pos];
    char token = Upper(c);
    std::size_t count = 1;
    if (token >= 'A' && token <= 'Z') {
      while (pos + count < format.size() && Upper(format[pos + count]) == token) ++count;
      // lastToken is the previous letter run of any kind. Example: in "hh:mm" the ':' is not a
      // letter, so "mm" means minutes, while in "yyyy-mm" it means month.
      if (token == 'M' && lastToken == 'H') token = 'N';
      lastToken = token;
    }
    switch (token) {
      case 'Y':
        if (count <= 2) {
          // Example: 2024 gives "24".
          AppendNumber(out, year % 100, 2);
        } else {
          AppendNumber(out, year, 4);
        }
        break;
      case 'M':
        if (count <= 2) {
          // "m" is unpadded and "mm" has two digits.
          AppendNumber(out, month, static_cast<int>(count));
        } else if (count == 3) {
          out += kShortMonthNames[month - 1];
        } else {
          out += kLongMonthNames[month - 1];
        }
        break;
      case 'D':
        if (count <= 2) {
          AppendNumber(out, day, static_cast<int>(count));
        } else if (count == 3) {
          out += kShortDayNames[weekDay];
        } else {
          out += kLongDayNames[weekDay];
        }
        break;
      case 'H': {
        int shown = hour;
        // Example with a marker: hour 0 shows 12, hour 13 shows 1, and hour 12 stays 12.
        if (HourUses12(format, pos + count)) {
          if (shown == 0) {
            shown = 12;
          } else if (shown > 12) {
            shown -= 12;
          }
        }
        // Runs longer than "hh" still get only two digits.
        AppendNumber(out, shown, count >= 2 ? 2 : 1);
        break;
      }
      case 'N':
        AppendNumber(out, minute, count >= 2 ? 2 : 1);
        break;
      case 'S':
        AppendNumber(out, second, count >= 2 ? 2 : 1);
        break;
      case 'Z':
        // "z" gives at least 1 digit, "zz" at least 2, and "zzz" or longer at least 3.
        AppendNumber(out, msec, count >= 3 ? 3 : static_cast<int>(count));
        break;
      case 'A':
        // Markers are matched one character at a time, so step back to a single 'a'.
        count = 1;
        if (StartsNoCase(format, pos, "am/pm")) {
          // Copies "am" or "pm" from the format, keeping its case. Example: "AM/PM" at 13:00 gives
          // "PM".
          out.append(format.substr(hour >= 12 ? pos + 3 : pos, 2));
          count = 5;
        } else if (StartsNoCase(format, pos, "a/p")) {
          out += format[hour >= 12 ? pos + 2 : pos];
          count = 3;
        } else if (StartsNoCase(format, pos, "ampm")) {
          // This form is always upper case.
          out += hour >= 12 ? "PM" : "AM";
          count = 4;
        } else {
          out += c;
        }
        break;
      case '"':
      case '\'': {
        // An unclosed quote runs to the end of the format. Example: "'at' hh" copies "at" and
        // skips four characters, both quotes included.
        std::size_t close = format.find(c, pos + 1);
        if (close == std::string_view::npos) close = format.size();
        out.append(format.substr(pos + 1, close - pos - 1));
        count = close < format.size() ? close - pos + 1 : close - pos;
        break;
      }
      default:
        // Other letters and every other character stand for themselves.
        out.append(format.substr(pos, count));
        break;
    }
    pos += count;
  }
  return out;
}

}  // namespace quenlar
