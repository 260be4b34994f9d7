/*
 * Parses and formats the lab's text values, and checks names and text against strict rules. The
 * address, MAC and date-time parsers write their output only after the whole text has passed, so a
 * refused text leaves the caller's variable as it was. Addresses and MAC addresses are packed into
 * integers with the first group in the highest byte, and the formatters unpack them the same way.
 * IsLabSafeName builds on IsLabCleanText, which walks the UTF-8 by hand.
 */
#include "lab/lab_text.h"

#include <charconv>
#include <cstdio>

#include "util/string_utils.h"

namespace quenlar {

namespace {

// Accepts ASCII digits only, so a sign or a blank is refused; maxDigits keeps the value well
// inside an int for the widths used here.
bool ParseDecimal(std::string_view text, int maxDigits, int& value) {
  if (text.empty() || static_cast<int>(text.size()) > maxDigits) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// A century year is a leap year only when it divides by 400.
bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must already be 1..12, because it indexes kDays; ParseLabDateTime checks the range first.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool ParseLabInteger(std::string_view text, std::int64_t& value) {
  if (text.empty() || text.front() == '+') return false;
  // from_chars takes a leading minus but no blanks, and an out-of-range number gives an error
  // code. The end check refuses trailing characters such as "12x". Leading zeros such as "007"
  // pass.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseLabAddress(std::string_view text, std::uint32_t& address) {
  std::uint32_t result = 0;
  for (int part = 0; part < 4; ++part) {
    std::size_t dot = part < 3 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return false;
    std::string_view digits = text.substr(0, dot);
    int value = 0;
    // The three-digit cap refuses "1000" and "0255" before the range check.
    if (!ParseDecimal(digits, 3, value) || value > 255) return false;
    if (digits.size() > 1 && digits[0] == '0') return false;  // octal in the classic parser
    result = (result << 8) | static_cast<std::uint32_t>(value);
    text.remove_prefix(part < 3 ? dot + 1 : dot);
  }
  if (!text.empty()) return false;
  address = result;
  return true;
}

std::string FormatLabAddress(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

bool IsLabLoopback(std::uint32_t address) {
  return (address >> 24) == 127;
}

bool IsLabHostAddress(std::uint32_t address) {
  std::uint32_t last = address & 0xFF;
  return IsLabLoopback(address) && address != 0x7F000001 && last != 0 && last != 255;
}

bool ParseLabMac(std::string_view text, std::uint64_t& mac) {
  // Six hex pairs and five colons make exactly 17 characters. Pair i starts at i*3 and its colon
  // sits at i*3+2, so the last pair is checked without a colon.
  if (text.size() != 17) return false;
  std::uint64_t result = 0;
  for (int i = 0; i < 6; ++i) {
    int high = HexDigitValue(text[i * 3]);
    int low = HexDigitValue(text[i * 3 + 1]);
    if (high < 0 || low < 0) return false;
    if (i < 5 && text[i * 3 + 2] != ':') return false;
    result = (result << 8) | static_cast<std::uint64_t>(high * 16 + low);
  }
  mac = result;
  return true;
}

std::string FormatLabMac(std::uint64_t mac) {
  char text[18];
  std::snprintf(
      text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", static_cast<unsigned>((mac >> 40) & 0xFF),
      static_cast<unsigned>((mac >> 32) & 0xFF), static_cast<unsigned>((mac >> 24) & 0xFF),
      static_cast<unsigned>((mac >> 16) & 0xFF), static_cast<unsigned>((mac >> 8) & 0xFF),
      static_cast<unsigned>(mac & 0xFF));
  return text;
}

// Every separator has a fixed position, so each field must have its full width; a missing leading
// zero changes the length or moves a separator.
bool ParseLabDateTime(std::string_view text, TLabDateTime& value) {
  // yyyy-mm-dd hh:nn:ss
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return false;
  }
  TLabDateTime result;
  if (!ParseDecimal(text.substr(0, 4), 4, result.year) ||
      !ParseDecimal(text.substr(5, 2), 2, result.month) ||
      !ParseDecimal(text.substr(8, 2), 2, result.day) ||
      !ParseDecimal(text.substr(11, 2), 2, result.hour) ||
      !ParseDecimal(text.substr(14, 2), 2, result.minute) ||
      !ParseDecimal(text.substr(17, 2), 2, result.second)) {
    return false;
  }
  // The || chain checks the month before DaysInMonth indexes with it, so February 29 passes only
  // in a leap year.
  if (result.year < 1601 || result.month < 1 || result.month > 12 || result.day < 1 ||
      result.day > DaysInMonth(result.year, result.month) || result.hour > 23 ||
      result.minute > 59 || result.second > 59) {
    return false;
  }
  value = result;
  return true;
}

std::string FormatLabDateTime(const TLabDateTime& value) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", value.year, value.month,
                value.day, value.hour, value.minute, value.second);
  return text;
}

bool IsLabComputerName(std::string_view name) {
  if (name.empty() || name.size() > 15) return false;
  auto alnum = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  };
  // The first character must be a letter or digit, so "-PC" fails. Every test is ASCII, so no
  // UTF-8 byte passes.
  if (!alnum(name[0])) return false;
  for (char c : name) {
    if (!alnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

bool IsLabSafeName(std::string_view name, std::size_t maxChars) {
  if (name.empty() || name.size() > maxChars) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  // ".." is refused anywhere in the name, so "a..b" fails too.
  if (name.find("..") != std::string_view::npos) return false;
  if (name.find_first_of("/\\") != std::string_view::npos) return false;
  return IsLabCleanText(name);
}

bool IsLabCleanText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      // Tab is the only ASCII control character allowed; DEL is refused.
      if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
      ++i;
      continue;
    }
    int extra = 0;
    std::uint32_t code = 0;
    // The lead byte gives the count of continuation bytes and the high bits of the code point. A
    // stray continuation byte or any byte from 0xF8 up is refused.
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      code = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;  // sequence cut short
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // kMinimum refuses overlong forms: C0 80 decodes to 0, below 0x80, while C3 A9 decodes to 0xE9
    // and passes.
    if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    if (code >= 0x80 && code < 0xA0) return false;  // C1 control characters
    i += extra + 1;
  }
  return true;
}

}  // namespace quenlar
