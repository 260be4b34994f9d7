/*
 * ASCII-only text helpers: trimming, case folding and comparison, integer and float parsing, float
 * formatting, line splitting and replacement. Case folding touches only 'a'..'z' and 'A'..'Z', so
 * other bytes, UTF-8 sequences included, compare by their raw value. Parsing accepts surrounding
 * blanks and an optional sign, and for integers a "0x" or "$" hex prefix; FloatToStrG builds a
 * general format from to_chars output without looking at the locale.
 */
#include "util/string_utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace quenlar {

namespace {

// Every byte up to the space counts, so all control characters are blanks, while bytes above 127
// never are.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

char ToUpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char ToLowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string Trim(std::string_view text) {
  return TrimRight(TrimLeft(text));
}

std::string TrimLeft(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return std::string(text.substr(start));
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToUpperAscii(c);
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToLowerAscii(c);
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  return EqualNoCase(a, b);
}

int CompareText(std::string_view a, std::string_view b) {
  // Folds to upper case like the original, so '_' sorts after the letters.
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    auto ca = static_cast<unsigned char>(ToUpperAscii(a[i]));
    auto cb = static_cast<unsigned char>(ToUpperAscii(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // When one text is a prefix of the other, the shorter sorts first: "AB" before "abc".
  return a.size() < b.size() ? -1 : 1;
}

bool ContainsText(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  // An empty part matches at position 0, so every text, even an empty one, contains it.
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (EqualNoCase(text.substr(i, part.size()), part)) return true;
  }
  return false;
}

bool StartsText(std::string_view prefix, std::string_view text) {
  return prefix.size() <= text.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view text) {
  return suffix.size() <= text.size() &&
         EqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string IntToStr(std::int64_t value) {
  return std::to_string(value);
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
  // Blanks are trimmed before the sign, so " -5 " parses, but a blank between sign and digits
  // fails.
  std::string trimmed = Trim(text);
  std::string_view s = trimmed;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // Both "0x1F" and "$1F" select base 16, after any sign, so "-$10" gives -16.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  } else if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  }
  // An empty text, or a sign or prefix with no digits after it, is rejected.
  if (s.empty()) return false;
  // Accumulate the magnitude unsigned so that the most negative value still parses.
  const std::uint64_t limit =
      negative ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1
               : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t magnitude = 0;
  for (char c : s) {
    int digit = HexDigit(c);
    if (digit < 0 || digit >= base) return false;
    // Checks before multiplying that magnitude*base+digit stays within limit: base 10, positive,
    // magnitude 922337203685477580 and digit 8 fail since (9223372036854775807-8)/10 is
    // 922337203685477579, while digit 7 passes.
    if (magnitude > (limit - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base))
      return false;
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  if (negative) {
    // A magnitude equal to limit is 2^63, which a positive int64 cannot hold, so it maps straight
    // to min() instead of being negated.
    value = magnitude == limit ? std::numeric_limits<std::int64_t>::min()
                               : -static_cast<std::int64_t>(magnitude);
  } else {
    value = static_cast<std::int64_t>(magnitude);
  }
  return true;
}

std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback) {
  std::int64_t value = 0;
  return TryStrToInt64(text, value) ? value : fallback;
}

int StrToIntDef(std::string_view text, int fallback) {
  std::int64_t value = 0;
  if (!TryStrToInt64(text, value)) return fallback;
  // Values outside int fall back rather than being truncated.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
    return fallback;
  return static_cast<int>(value);
}

bool TryStrToFloat(std::string_view text, double& value) {
  std::string s = Trim(text);
  bool negative = false;
  std::size_t start = 0;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    start = 1;
  }
  // A number starts with a digit or the separator; this keeps out a second sign, "inf" and "nan".
  if (start >= s.size()) return false;
  char first = s[start];
  if (!(first >= '0' && first <= '9') && first != '.' && first != ',') return false;
  bool hasDot = s.find('.') != std::string::npos;
  std::size_t comma = s.find(',');
  if (comma != std::string::npos) {
    // A text with both '.' and ',' is rejected; a single ',' becomes the decimal point, so "1,5"
    // gives 1.5, and a second ',' stops from_chars early and fails the end check.
    if (hasDot) return false;
    s[comma] = '.';
  }
  double parsed = 0;
  const char* begin = s.data() + start;
  const char* end = s.data() + s.size();
  // The sign is already consumed, so from_chars sees only digits, separator and an optional
  // exponent such as "1e3"; values beyond double's range fail through ec.
  auto [ptr, ec] = std::from_chars(begin, end, parsed, std::chars_format::general);
  if (ec != std::errc() || ptr != end) return false;
  value = negative ? -parsed : parsed;
  return true;
}

double StrToFloatDef(std::string_view text, double fallback) {
  double value = 0;
  return TryStrToFloat(text, value) ? value : fallback;
}

std::string FloatToStrG(double value, int precision) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // Precision is clamped to 1..17, the most significant digits the to_chars call below supplies.
  if (precision < 1) precision = 1;
  if (precision > 17) precision = 17;

  // to_chars never looks at the locale. Seventeen significant digits identify the double
  // exactly; rounding those half away from zero matches the original's rounding of ties.
  char buffer[64];
  auto [ptr, ec] =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific, 16);
  if (ec != std::errc()) return "0";
  std::string_view raw(buffer, static_cast<std::size_t>(ptr - buffer));

  bool negative = false;
  if (!raw.empty() && raw[0] == '-') {
    negative = true;
    raw.remove_prefix(1);
  }
  std::size_t ePos = raw.find('e');
  std::string digits;
  for (char c : raw.substr(0, ePos)) {
    if (c != '.') digits += c;
  }
  int exponent = std::atoi(std::string(raw.substr(ePos + 1)).c_str());
  if (digits.size() > static_cast<std::size_t>(precision)) {
    // Only the first dropped digit decides, so ties round away from zero on the magnitude: digits
    // 1235 at precision 3 give 124.
    bool roundUp = digits[static_cast<std::size_t>(precision)] >= '5';
    digits.resize(static_cast<std::size_t>(precision));
    if (roundUp) {
      std::size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      // Every kept digit was 9: 9.996 at precision 3 turns "999" into "100" with the exponent
      // raised from 0 to 1, which prints as "10".
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++exponent;
      } else {
        ++digits[i - 1];
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  // Scientific form is used when the integer part needs more than precision digits or the
  // magnitude is below 1E-5: 1234567 at precision 5 prints as 1.2346E6.
  if (exponent >= precision || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
    return out;
  }
  if (exponent >= 0) {
    // Exponent 2 means three integer digits: digits "15" become "150", digits "12345" become
    // "123.45".
    auto intDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
      out += digits;
      out.append(intDigits - digits.size(), '0');
    } else {
      out += digits.substr(0, intDigits);
      out += '.';
      out += digits.substr(intDigits);
    }
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  }
  return out;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // CR LF is one break, while a lone CR or LF each ends a line: "a\r\rb" gives "a", "" and
      // "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++i;
      start = i;
    } else {
      ++i;
    }
  }
  // A text ending in a line break adds no empty last line; an empty text gives no lines.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern would match everywhere, so the text comes back unchanged.
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    // Searching resumes after the match, so replaced text is never scanned again: "aa" to "a" in
    // "aaaa" gives "aa".
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace quenlar
