#include "util/display_text.h"

namespace quenlar {

namespace {

void AppendHexEscape(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
  }
}

bool IsContinuationByte(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence that starts at `at`, 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuationByte(static_cast<unsigned char>(text[at + i]))) return 0;
  }
  return length;
}

}  // namespace

std::string EscapeControlChars(std::string_view text, bool keepLineBreaks) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      bool lineBreak = byte == '\n' || byte == '\t' ||
                       (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
      if (keepLineBreaks && lineBreak) {
        out += static_cast<char>(byte);
      } else if (byte < 0x20 || byte == 0x7F) {
        AppendHexEscape(out, text.substr(i, 1));
      } else {
        out += static_cast<char>(byte);
      }
      ++i;
      continue;
    }
    std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      // A byte outside any character: a raw C1 control to a terminal that reads single bytes.
      if (byte <= 0x9F) {
        AppendHexEscape(out, text.substr(i, 1));
      } else {
        out += static_cast<char>(byte);
      }
      ++i;
      continue;
    }
    std::string_view character = text.substr(i, length);
    // U+0080..U+009F are the C1 controls; U+009B starts a sequence on some terminals.
    bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(character[1]) <= 0x9F;
    if (c1) {
      AppendHexEscape(out, character);
    } else {
      out.append(character);
    }
    i += length;
  }
  return out;
}

std::string EchoText(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return EscapeControlChars(text);
  std::size_t cut = maxBytes;
  // Step back over continuation bytes so that no character is split.
  while (cut > 0 && IsContinuationByte(static_cast<unsigned char>(text[cut]))) --cut;
  return EscapeControlChars(text.substr(0, cut)) + "...";
}

}  // namespace quenlar
