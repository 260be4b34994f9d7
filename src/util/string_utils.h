#pragma once
// Small text helpers with the semantics the system relies on (ASCII case folding, blanks are
// every character up to and including the space).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenlar {

std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);  // <0, 0, >0 without case
bool ContainsText(std::string_view text, std::string_view part);
bool StartsText(std::string_view prefix, std::string_view text);
bool EndsText(std::string_view suffix, std::string_view text);

std::string IntToStr(std::int64_t value);
// The value of a hexadecimal digit of either case, -1 for any other character.
int HexDigitValue(char c);
// Decimal, or hexadecimal after "0x"/"0X"/"$"; surrounding blanks allowed.
bool TryStrToInt64(std::string_view text, std::int64_t& value);
std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback);
int StrToIntDef(std::string_view text, int fallback);
// Accepts "." or "," as the decimal separator, whatever the locale.
bool TryStrToFloat(std::string_view text, double& value);
double StrToFloatDef(std::string_view text, double fallback);
// General format with at most `precision` significant digits, "." as separator, no trailing
// zeros; scientific ("1.5E-6", "1E20") below 0.00001 or beyond `precision` integer digits.
std::string FloatToStrG(double value, int precision = 15);

// Splits at CR LF, LF or CR; a final line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace quenlar
