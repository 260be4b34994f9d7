#pragma once
// Length-prefixed single-byte strings inside binary records: one length byte, then up to
// maxChars Windows-1252 characters, the rest of the field zero.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quenlar {

// Converts to Windows-1252 and cuts to maxChars (at most 255); fills field[0 .. maxChars].
void PutShortString(std::uint8_t* field, std::size_t maxChars, std::string_view utf8);
// A length byte beyond maxChars is clamped to maxChars; returns UTF-8.
std::string GetShortString(const std::uint8_t* field, std::size_t maxChars);

}  // namespace quenlar
