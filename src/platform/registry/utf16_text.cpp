/*
 * Converts text between UTF-16LE byte strings and UTF-8, pairing surrogates into single code
 * points and replacing anything malformed with U+FFFD instead of failing. Decoding checks each
 * UTF-8 sequence for length, overlong form, range and surrogates before it is re-encoded.
 */
#include "platform/registry/utf16_text.h"

#include <cstdint>

namespace quenlar {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Picks the byte count from the code point's range; for U+00E9 the two bytes are 0xC3 and 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Low byte first, as little-endian order requires.
void AppendUnit(std::string& out, std::uint16_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

// Length of the well-formed sequence at `pos` (0 when malformed) and its code point.
std::size_t DecodeUtf8At(std::string_view text, std::size_t pos, char32_t& cp) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  std::size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed.
  if (pos + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  // Rejects overlong forms such as C0 80 (it decodes to 0, below the minimum 0x80), values past
  // U+10FFFF, and surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t count = bytes.size() / 2;
  auto unitAt = [&](std::size_t i) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                      (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  };
  for (std::size_t i = 0; i < count; ++i) {
    std::uint16_t unit = unitAt(i);
    // A high surrogate joins only a following low one: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
      std::uint16_t low = unitAt(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A lone surrogate, including a high one in the last unit, becomes U+FFFD.
    AppendUtf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : char32_t(unit));
  }
  return out;
}

std::string Utf8ToUtf16Le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = 0;
    std::size_t length = DecodeUtf8At(text, pos, cp);
    // Skipping a single byte resynchronises at the next one, so a truncated E2 82 yields two
    // U+FFFD.
    if (length == 0) {
      cp = kReplacement;
      length = 1;
    }
    pos += length;
    // Code points above U+FFFF split back into a pair; U+1F600 gives D83D DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      AppendUnit(out, static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
      AppendUnit(out, static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      AppendUnit(out, static_cast<std::uint16_t>(cp));
    }
  }
  return out;
}

}  // namespace quenlar
