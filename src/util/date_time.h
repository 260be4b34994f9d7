#pragma once
// Date-times are doubles counting days since 30 December 1899 00:00, local time; the
// fraction is the time of day. This is the encoding every file and setting of the system uses.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace quenlar {

using TDateTime = double;

constexpr double kMSecsPerDay = 86400000.0;
constexpr double kSecsPerDay = 86400.0;
constexpr double kMinutesPerDay = 1440.0;

// Current local date-time, read from the installed clock (util/clock.h).
TDateTime Now();
TDateTime Date();  // today at 00:00

// Raise EConvertError for a date or time out of range.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
int DayOfWeek(TDateTime value);  // 1 = Sunday … 7 = Saturday

TDateTime DateOf(TDateTime value);  // the date without its time
TDateTime TimeOf(TDateTime value);  // the time of day alone

// Conversion between the system clock (seconds since the Unix epoch, UTC) and local date-times.
TDateTime DateTimeFromUnix(std::int64_t unixSeconds, int msec = 0);
std::int64_t UnixFromDateTime(TDateTime value);

// Whole milliseconds (rounded) and seconds (truncated) between two date-times, never negative.
std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b);
std::int64_t SecondsBetween(TDateTime a, TDateTime b);
// -1, 0 or 1; values within a millisecond compare equal.
int CompareDateTime(TDateTime a, TDateTime b);

// Formats with the tokens the system's texts use: yyyy yy m mm mmm mmmm d dd ddd dddd
// h hh n nn s ss z zzz, am/pm and ampm, "quoted" and 'quoted' literals, and / and : as
// themselves. "m" after "h" or "hh" means minutes, as in the original tool set.
std::string FormatDateTime(std::string_view format, TDateTime value);

}  // namespace quenlar
