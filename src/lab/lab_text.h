#pragma once
// The text forms of the lab's typed values: addresses, MAC addresses, date-times and names.
// Parsers are strict: a value either matches its form exactly or is refused.
#include <cstdint>
#include <string>
#include <string_view>

#include "lab/lab_model.h"

namespace quenlar {

// Decimal digits with an optional leading "-", nothing else.
bool ParseLabInteger(std::string_view text, std::int64_t& value);

// Dotted decimal, four parts of 0..255 without leading zeros; the first part most significant.
bool ParseLabAddress(std::string_view text, std::uint32_t& address);
std::string FormatLabAddress(std::uint32_t address);
bool IsLabLoopback(std::uint32_t address);  // 127.0.0.0/8
// A lab host's own address: in 127.0.0.0/8, never 127.0.0.1 (this computer), not .0 or .255.
bool IsLabHostAddress(std::uint32_t address);

// "00:1A:2B:3C:4D:5E" (either letter case); written in upper case.
bool ParseLabMac(std::string_view text, std::uint64_t& mac);
std::string FormatLabMac(std::uint64_t mac);

// "yyyy-mm-dd hh:nn:ss", a real calendar date.
bool ParseLabDateTime(std::string_view text, TLabDateTime& value);
std::string FormatLabDateTime(const TLabDateTime& value);

// A computer, domain or workgroup name: 1 to 15 of A-Z a-z 0-9 - _, starting with a letter or
// digit.
bool IsLabComputerName(std::string_view name);
// A name that becomes a registry key or a file name somewhere: not empty, at most maxChars,
// no control characters, no slash or backslash, no "..", no surrounding blanks.
bool IsLabSafeName(std::string_view name, std::size_t maxChars);

// Valid UTF-8 without control characters (tab allowed).
bool IsLabCleanText(std::string_view text);

}  // namespace quenlar
