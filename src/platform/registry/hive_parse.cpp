// Reading .reg text: decoding, physical and continued lines, key and value lines.
#include <cstdint>

#include "platform/registry/hive_format.h"
#include "platform/registry/hive_key.h"
#include "platform/registry/key_path.h"
#include "util/display_text.h"
#include "util/string_utils.h"
#include "util/text_encoding.h"

namespace quenlar {
namespace {

// Values from the text are quoted in `what` through EchoText: a hostile file never comes back
// whole, nor drives the terminal that shows the error.
[[noreturn]] void Fail(const std::string& fileName, int line, const std::string& what) {
  std::string where = EscapeControlChars(fileName);
  if (line > 0) where += ":" + IntToStr(line);
  throw ERegistryException(where + ": " + what);
}

// The whole character at `at` of valid UTF-8 text, so that a quote of it never splits it.
std::string_view CharacterAt(std::string_view text, std::size_t at) {
  // UTF-8 continuation bytes have 10 as their top two bits. The scan extends over every such byte
  // that follows the first one.
  std::size_t end = at + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return text.substr(at, end - at);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string Decode(std::string_view bytes, const std::string& fileName) {
  // A UTF-8 mark is dropped. A UTF-16LE mark must be followed by whole 16-bit units, and a
  // big-endian mark is refused. Text without a mark is taken as UTF-8, and LogicalLines then
  // checks it line by line.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
    return std::string(bytes.substr(3));
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
    if (bytes.size() % 2 != 0) Fail(fileName, 0, "UTF-16 text with an odd number of bytes");
    return Utf16LeToUtf8(bytes.substr(2));
  }
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") {
    Fail(fileName, 0, "UTF-16 big-endian text is not supported; save it as UTF-8 or UTF-16LE");
  }
  return std::string(bytes);
}

struct TLine {
  std::string text;
  int number = 0;
};

// Quote state carried across the pieces of a continued line.
struct TQuoteScan {
  bool inQuote = false;
  bool escaped = false;
  // A backslash escapes the next character only inside quotes. Outside them it toggles nothing,
  // which lets a trailing backslash outside quotes mean continuation.
  void Feed(std::string_view piece) {
    for (char c : piece) {
      if (escaped) {
        escaped = false;
      } else if (inQuote && c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inQuote = !inQuote;
      }
    }
  }
};

// Physical lines (CR LF, LF or CR) joined into logical ones: a line whose last non-blank
// character is a backslash outside quotes continues on the next, without that one's indent.
std::vector<TLine> LogicalLines(const std::string& text, const std::string& fileName) {
  std::vector<TLine> lines;
  bool continuing = false;
  TQuoteScan scan;
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // CR, LF and CR LF each end one physical line. A CR LF pair counts once, so a text of two
    // lines joined by CR LF is numbered 1 and 2.
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string_view piece(text.data() + pos, end - pos);
    pos = end;
    if (pos < text.size()) {
      bool crlf = text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n';
      pos += crlf ? 2 : 1;
    }
    ++number;
    // These checks run per physical line, so an error inside a continued line still names the
    // exact line it is on.
    if (piece.find('\0') != std::string_view::npos)
      Fail(fileName, number, "zero character in the line");
    if (!IsValidUtf8(piece)) Fail(fileName, number, "the line is not valid UTF-8");
    // Leading blanks of a continuation piece are dropped before it is appended. The logical line
    // keeps the number of its first physical line.
    if (continuing) {
      std::size_t start = 0;
      while (start < piece.size() && IsBlank(piece[start])) ++start;
      piece.remove_prefix(start);
      lines.back().text += piece;
    } else {
      lines.push_back({std::string(piece), number});
      // The quote state restarts with each logical line. A continued line carries its quote state
      // over instead.
      scan = {};
    }
    scan.Feed(piece);
    std::string& current = lines.back().text;
    std::size_t last = current.find_last_not_of(" \t");
    continuing = !scan.inQuote && last != std::string::npos && current[last] == '\\';
    if (continuing) current.erase(last);
  }
  return lines;
}

// A quoted text starting at `pos` (which holds the opening quote); `pos` ends after the closing
// quote. Only \\ and \" are escapes.
std::string ParseQuoted(const std::string& line, std::size_t& pos, const std::string& fileName,
                        int number) {
  std::string out;
  // Skips the opening quote.
  ++pos;
  while (pos < line.size()) {
    char c = line[pos++];
    if (c == '"') return out;
    if (c == '\\') {
      // A backslash as the last character breaks out to the unterminated-text error below.
      if (pos >= line.size()) break;
      char next = line[pos];
      if (next != '\\' && next != '"') {
        Fail(fileName, number,
             "invalid escape sequence '\\" + EscapeControlChars(CharacterAt(line, pos)) + "'");
      }
      ++pos;
      out += next;
    } else {
      out += c;
    }
  }
  Fail(fileName, number, "unterminated quoted text");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hexadecimal number of 1 to 8 digits, blanks around allowed.
bool ParseHexNumber(std::string_view text, std::uint32_t& value) {
  // At most 8 digits means the value can never overflow 32 bits. For example, " 1A " gives 26.
  std::string digits = Trim(text);
  if (digits.empty() || digits.size() > 8) return false;
  value = 0;
  for (char c : digits) {
    int digit = HexDigit(c);
    if (digit < 0) return false;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return true;
}

std::vector<std::uint8_t> ParseHexBytes(std::string_view text, const std::string& fileName,
                                        int number) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 3 + 1);
  std::size_t pos = 0;
  bool first = true;
  // The `<=` lets an empty text, or an empty token after a trailing comma, be examined once.
  while (pos <= text.size()) {
    std::size_t end = text.find(',', pos);
    bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view token = text.substr(pos, end - pos);
    while (!token.empty() && IsBlank(token.front())) token.remove_prefix(1);
    while (!token.empty() && IsBlank(token.back())) token.remove_suffix(1);
    pos = end + 1;
    if (token.empty()) {
      // "hex:" has no bytes, and a trailing comma is tolerated.
      if (last && (first || !bytes.empty())) break;
      Fail(fileName, number, "missing byte in hexadecimal data");
    }
    first = false;
    // A one-character token is read as its low digit with a high digit of 0, so 7 and 07 both give
    // 7. Tokens of three or more characters fail.
    int high = token.size() == 2 ? HexDigit(token[0]) : 0;
    int low = HexDigit(token.back());
    if (token.size() > 2 || high < 0 || low < 0) {
      Fail(fileName, number, "invalid byte '" + EchoText(token) + "' in hexadecimal data");
    }
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    if (last) break;
  }
  return bytes;
}

bool IsTextType(TRegDataType type) {
  return type == TRegDataType::String || type == TRegDataType::ExpandString ||
         type == TRegDataType::MultiString;
}

TRegValue ParseData(const std::string& line, std::size_t pos, const std::string& fileName,
                    int number) {
  TRegValue value;
  std::string_view rest(line.data() + pos, line.size() - pos);
  if (!rest.empty() && rest.front() == '"') {
    std::string text = ParseQuoted(line, pos, fileName, number);
    // ParseQuoted left pos just after the closing quote, so only blanks may follow it.
    if (!Trim(std::string_view(line).substr(pos)).empty()) {
      Fail(fileName, number, "unexpected text after the closing quote");
    }
    value.type = TRegDataType::String;
    value.data.assign(text.begin(), text.end());
    // Quoted string data is stored as UTF-8 with one terminating zero byte.
    value.data.push_back(0);
    return value;
  }
  if (StartsText("dword:", rest)) {
    std::uint32_t number32 = 0;
    if (!ParseHexNumber(rest.substr(6), number32)) {
      Fail(fileName, number, "a dword needs 1 to 8 hexadecimal digits");
    }
    value.type = TRegDataType::Integer;
    value.data.resize(4);
    // The number is stored little-endian: dword:00000102 gives the bytes 02 01 00 00.
    for (int i = 0; i < 4; ++i) value.data[i] = static_cast<std::uint8_t>(number32 >> (8 * i));
    return value;
  }
  if (StartsText("hex", rest)) {
    std::size_t colon = rest.find(':');
    // kind is the text between "hex" and the colon. It is empty for hex:, and for hex(7): it is
    // "(7)", which gives type 7.
    std::string_view kind = rest.substr(3, colon == std::string_view::npos ? 0 : colon - 3);
    std::uint32_t type = static_cast<std::uint32_t>(TRegDataType::Binary);
    // An empty kind keeps the Binary type. Anything else must be a parenthesised hexadecimal
    // number, or the line fails.
    if (colon == std::string_view::npos ||
        (!kind.empty() && (kind.size() < 3 || kind.front() != '(' || kind.back() != ')' ||
                           !ParseHexNumber(kind.substr(1, kind.size() - 2), type)))) {
      Fail(fileName, number, "expected 'hex:' or 'hex(type):' before hexadecimal data");
    }
    value.type = static_cast<TRegDataType>(type);
    value.data = ParseHexBytes(rest.substr(colon + 1), fileName, number);
    // Data of the three text types is written as UTF-16LE bytes and kept in memory as UTF-8. An
    // odd byte count cannot be UTF-16 and fails.
    if (IsTextType(value.type)) {
      if (value.data.size() % 2 != 0) {
        Fail(fileName, number, "UTF-16 text data with an odd number of bytes");
      }
      std::string text = Utf16LeToUtf8(
          std::string_view(reinterpret_cast<const char*>(value.data.data()), value.data.size()));
      value.data.assign(text.begin(), text.end());
    }
    return value;
  }
  Fail(fileName, number, "unrecognised value data");
}

void ParseValueLine(const std::string& line, TRegFileKey& key, const std::string& fileName,
                    int number) {
  TRegFileValue entry;
  entry.line = number;
  std::size_t pos = 0;
  // A line starting with '@' names the default value, which is stored under the empty name.
  if (line[0] == '@') {
    pos = 1;
  } else {
    entry.name = ParseQuoted(line, pos, fileName, number);
  }
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  if (pos >= line.size() || line[pos] != '=') {
    Fail(fileName, number, "expected '=' after the value name");
  }
  ++pos;
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  // A lone '-' after '=' records the name with no data, which marks the value for removal.
  if (Trim(std::string_view(line).substr(pos)) == "-") {
    key.values.push_back(std::move(entry));
    return;
  }
  entry.value = ParseData(line, pos, fileName, number);
  key.values.push_back(std::move(entry));
}

TRegFileKey ParseKeyLine(const std::string& line, const std::string& fileName, int number) {
  std::string trimmed = TrimRight(line);
  if (trimmed.size() < 2 || trimmed.back() != ']') {
    Fail(fileName, number, "key line without a closing ']'");
  }
  TRegFileKey key;
  key.line = number;
  // The brackets are stripped, and a leading '-' then marks a key removal. For example, [-A\B]
  // gives the path A\B with remove set.
  key.path = trimmed.substr(1, trimmed.size() - 2);
  if (!key.path.empty() && key.path.front() == '-') {
    key.remove = true;
    key.path.erase(0, 1);
  }
  std::vector<std::string> segments = SplitKeyPath(key.path);
  if (segments.empty()) Fail(fileName, number, "empty key name");
  // The depth counts the names below the root key, as every other check of it does.
  if (segments.size() - 1 > kMaxKeyDepth) {
    Fail(fileName, number, "key nested deeper than " + std::to_string(kMaxKeyDepth) + " levels");
  }
  return key;
}

}  // namespace

TRegFile ParseRegText(std::string_view bytes, const std::string& fileName) {
  std::string text = Decode(bytes, fileName);
  TRegFile file;
  bool headerSeen = false;
  for (TLine& line : LogicalLines(text, fileName)) {
    std::size_t start = 0;
    while (start < line.text.size() && IsBlank(line.text[start])) ++start;
    // Blank lines are skipped wherever they appear, including before the header.
    if (start == line.text.size()) continue;
    line.text.erase(0, start);
    // The first non-blank line must be the header. Even a ';' comment before it is refused.
    if (!headerSeen) {
      if (Trim(line.text) != kRegFileHeader) {
        Fail(fileName, line.number,
             "expected the header line '" + std::string(kRegFileHeader) + "'");
      }
      headerSeen = true;
      continue;
    }
    char first = line.text[0];
    // Comment lines are ignored only after the header.
    if (first == ';') continue;
    if (first == '[') {
      file.keys.push_back(ParseKeyLine(line.text, fileName, line.number));
    } else if (first == '"' || first == '@') {
      if (file.keys.empty()) Fail(fileName, line.number, "value line before the first key line");
      // A value line belongs to the latest key line. It cannot follow a key removal, because there
      // the value would have no key to go into.
      if (file.keys.back().remove) Fail(fileName, line.number, "value line under a removed key");
      ParseValueLine(line.text, file.keys.back(), fileName, line.number);
    } else {
      Fail(fileName, line.number, "unrecognised line");
    }
  }
  // A text with no non-blank line reaches this point with no header and fails. Parse in hive_file
  // catches that case beforehand and treats it as an empty hive.
  if (!headerSeen) {
    Fail(fileName, 0,
         "not a registry file: the header line '" + std::string(kRegFileHeader) + "' is missing");
  }
  return file;
}

void BuildHive(const TRegFile& file, const std::string& rootName, const std::string& fileName,
               THiveKey& root) {
  for (const TRegFileKey& key : file.keys) {
    // A hive file holds state, not edits, so a key removal or value removal in it is refused
    // rather than applied.
    if (key.remove) Fail(fileName, key.line, "a hive file cannot remove keys");
    std::vector<std::string> segments = SplitKeyPath(key.path);
    // segments.front() exists because ParseKeyLine has already refused an empty key name.
    if (!SameText(segments.front(), rootName)) {
      Fail(fileName, key.line, "key '" + EchoText(key.path) + "' lies outside " + rootName);
    }
    // Starting at segment 1 skips the root name, so [ROOT\A\B] creates A and then B under `root`.
    // A later line for the same key adds to that key.
    THiveKey& target = root.Create(segments, 1);
    for (const TRegFileValue& value : key.values) {
      if (!value.value) Fail(fileName, value.line, "a hive file cannot remove values");
      // SetValue keeps the first spelling and position of a name, so a name repeated later in the
      // file replaces only the data.
      target.SetValue(value.name, *value.value);
    }
  }
}

}  // namespace quenlar
