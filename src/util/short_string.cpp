#include "util/short_string.h"

#include <algorithm>
#include <cstring>

#include "util/text_encoding.h"

namespace quenlar {

namespace {
// One length byte cannot count more.
constexpr std::size_t kMaxShortChars = 255;
}  // namespace

void PutShortString(std::uint8_t* field, std::size_t maxChars, std::string_view utf8) {
  std::string bytes = Utf8ToCp1252(utf8);
  std::size_t length = std::min({bytes.size(), maxChars, kMaxShortChars});
  field[0] = static_cast<std::uint8_t>(length);
  std::memcpy(field + 1, bytes.data(), length);
  // Zero the rest so records never carry stale bytes.
  std::memset(field + 1 + length, 0, maxChars - length);
}

std::string GetShortString(const std::uint8_t* field, std::size_t maxChars) {
  std::size_t length = std::min({static_cast<std::size_t>(field[0]), maxChars, kMaxShortChars});
  return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(field + 1), length));
}

}  // namespace quenlar
