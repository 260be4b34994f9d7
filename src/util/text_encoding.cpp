/*
 * Converts text between UTF-8 in memory and the Windows-1252 and UTF-16LE byte forms used by
 * files. Each conversion walks its input once, turning bytes or code units into code points and
 * writing them out through AppendUtf8 or AppendUnit. Two UTF-8 decoders accept the same sequences,
 * rejecting overlong forms, surrogates and values beyond U+10FFFF. On malformed input the walk
 * moves on by one byte: the Windows-1252 path writes '?' and the UTF-16 path writes U+FFFD. The
 * two checks reuse the decoder and stop at the first failure.
 */
#include "util/text_encoding.h"

#include <array>
#include <cstdint>

namespace quenlar {

namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined map to the C1
// control of the same value so that every byte survives a round trip.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// Only 0x80..0x9F needs the table, indexed by byte minus 0x80; every other byte is the code point
// of the same value.
char32_t ByteToCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

// The Windows-1252 byte of a code point, or -1 when it has none.
int CodePointToByte(char32_t cp) {
  // Code points below 0x80 and from 0xA0 to 0xFF are their own byte. Anything else is searched in
  // the table, so a C1 code point maps back only when it is one of the table's entries.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// Writes the 1- to 4-byte form of cp. For example, U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9. Every caller here passes at most 0x10FFFF.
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

// Decodes one well-formed UTF-8 sequence at text[pos] (no overlong forms, no surrogates, nothing
// beyond U+10FFFF). Returns its length, or 0 when the bytes there are malformed.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& cp) {
  // Requires pos < text.size(), because the lead byte is read before the remaining length is
  // checked.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  unsigned char lead = byte(0);
  std::size_t length;
  char32_t min;
  // Leads 0x80..0xC1 and 0xF5..0xFF fall to the final else and return 0. These are continuation
  // bytes and leads that could only start overlong or out-of-range forms.
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  // Checked before any continuation byte is read, so a sequence cut off by the end of the text
  // returns 0 instead of reading past it.
  if (text.size() - pos < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  // E0 80 80 assembles to 0, below min, so it is overlong. ED A0 80 assembles to 0xD800, a
  // surrogate. F4 90 80 80 assembles to 0x110000, which is too large. All three return 0.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  // Each input byte yields one to three output bytes, so the input size is a lower bound.
  out.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(out, ByteToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = 0;
    std::size_t length = DecodeUtf8(text, pos, cp);
    if (length == 0) {
      // A malformed spot yields one '?' per skipped byte. A cut-off E2 82 at the end gives two
      // '?': E2 fails the length check, then 82 is no lead.
      out += '?';
      ++pos;
      continue;
    }
    int mapped = CodePointToByte(cp);
    out += mapped < 0 ? '?' : static_cast<char>(mapped);
    pos += length;
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t cp = 0;
    std::size_t length = DecodeUtf8(bytes, pos, cp);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

bool IsCp1252Representable(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = 0;
    std::size_t length = DecodeUtf8(text, pos, cp);
    // An empty text passes. A malformed byte fails just like a code point without a Windows-1252
    // byte.
    if (length == 0 || CodePointToByte(cp) < 0) return false;
    pos += length;
  }
  return true;
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Little-endian: the low byte comes first, so 0xD83D is written as 3D D8.
void AppendUnit(std::string& out, std::uint16_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

// Length of the well-formed sequence at `pos` (0 when malformed) and its code point.
std::size_t DecodeUtf8At(std::string_view text, std::size_t pos, char32_t& cp) {
  // Leads are tested by bit pattern, so 0xC0, 0xC1 and 0xF5..0xF7 get past this test. Their values
  // then fail the min or U+10FFFF check, so the accepted set matches DecodeUtf8.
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
  if (pos + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Integer halving drops a final odd byte.
  std::size_t count = bytes.size() / 2;
  auto unitAt = [&](std::size_t i) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                      (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  };
  for (std::size_t i = 0; i < count; ++i) {
    std::uint16_t unit = unitAt(i);
    // A high surrogate pairs only with a low one right after it. For example, D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both units are consumed.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
      std::uint16_t low = unitAt(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A lone low surrogate, or a high one not followed by a low one (including one in the last
    // unit), becomes U+FFFD. Every other unit, zero included, is its own code point.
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
    // A malformed byte becomes U+FFFD and is skipped alone, so decoding resumes at the very next
    // byte.
    if (length == 0) {
      cp = kReplacement;
      length = 1;
    }
    pos += length;
    // Beyond U+FFFF a pair is written. For 0x1F600: 0xF600 remains after subtracting 0x10000, the
    // high unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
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
