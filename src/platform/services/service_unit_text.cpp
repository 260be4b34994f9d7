/*
 * Turns a service configuration into systemd unit text and back. ComposeServiceUnit writes
 * Description, the product's X-Quenlar-* lines, an ExecStart line built word by word with
 * QuoteCommandWord, and the start type and wait hint. ParseServiceUnit reads the same keys back
 * and splits ExecStart with SplitCommandLine, which undoes that quoting through Unescape and by
 * collapsing "%%" and "$$". The escapes come in pairs: Description goes out through EscapePercent
 * and back through UnescapePercent. Each single-line value passes through OneLine, so a newline in
 * a name cannot start a key of its own.
 */
#include "platform/services/service_unit_text.h"

#include <cstdio>
#include <sstream>

#include "util/string_utils.h"

namespace quenlar {

namespace {

// ParseServiceUnit reads these keys back only inside [Unit] (name, display name) or [Service]
// (start type, wait hint), the sections ComposeServiceUnit writes them to.
constexpr std::string_view kNameKey = "X-Quenlar-Name";
constexpr std::string_view kDisplayNameKey = "X-Quenlar-DisplayName";
constexpr std::string_view kStartTypeKey = "X-Quenlar-StartType";
constexpr std::string_view kWaitHintKey = "X-Quenlar-WaitHint";

// A value of a unit line is one line: control characters become blanks, and the blanks at
// either end would be dropped by the reader anyway.
std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  // Blanks come after the replacement, so a trailing "\n" becomes a blank and Trim removes it:
  // "web\n" is written as "web".
  return Trim(line);
}

// Description= expands specifiers, so a '%' of the text is written "%%".
std::string EscapePercent(std::string_view text) {
  std::string result;
  for (char c : text) {
    result += c;
    if (c == '%') result += '%';
  }
  return result;
}

// Reverses EscapePercent: each "%%" becomes one '%', and a lone '%' is kept. For example, "50%%
// done" becomes "50% done".
std::string UnescapePercent(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    result += text[i];
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return result;
}

// The value of one hexadecimal digit, or -1 for any other character; used for the two digits after
// "\x".
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The character a backslash escape stands for; false when it is not one systemd knows.
bool Unescape(std::string_view line, std::size_t& i, std::string& word) {
  if (i + 1 >= line.size()) return false;
  char c = line[++i];
  switch (c) {
    case 'n':
      word += '\n';
      return true;
    case 't':
      word += '\t';
      return true;
    case 'r':
      word += '\r';
      return true;
    case 'a':
      word += '\a';
      return true;
    case 'b':
      word += '\b';
      return true;
    case 'f':
      word += '\f';
      return true;
    case 'v':
      word += '\v';
      return true;
    case 's':
      word += ' ';
      return true;
    case 'x': {
      if (i + 2 >= line.size()) return false;
      int high = HexDigit(line[i + 1]);
      int low = HexDigit(line[i + 2]);
      if (high < 0 || low < 0) return false;
      word += static_cast<char>(high * 16 + low);
      i += 2;
      return true;
    }
    default:
      word += c;
      return true;
  }
}

// Only space and tab separate words. The text never holds line breaks, because ParseServiceUnit
// splits it into lines first.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

// Each byte is copied unchanged except those listed. Control bytes outside \n, \t and \r become
// "\xHH": byte 0x01 becomes "\x01", five characters plus the terminator, which fits the 8-byte
// buffer. The output always has the surrounding quotes, so an empty word still counts as a word
// ("" on the line).
std::string QuoteCommandWord(std::string_view word) {
  std::string quoted = "\"";
  for (char c : word) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        quoted += "\\\\";
        break;
      case '"':
        quoted += "\\\"";
        break;
      case '%':
        quoted += "%%";
        break;
      case '$':
        quoted += "$$";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\r':
        quoted += "\\r";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\x%02x", byte);
          quoted += escape;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

// Prefix characters are skipped only at the start of the line, before the first word.
std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && std::string_view("-@+!:").find(line[i]) != std::string_view::npos) ++i;
  std::vector<std::string> words;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string word;
    // A quote may open in the middle of a word and the quoted text joins it: a"b c"d gives the
    // single word "ab cd". Backslash escapes apply inside both kinds of quote.
    char quote = 0;
    for (; i < line.size(); ++i) {
      char c = line[i];
      if (quote == 0 && IsBlank(c)) break;
      if (quote == 0 && (c == '"' || c == '\'')) {
        quote = c;
      } else if (quote != 0 && c == quote) {
        quote = 0;
      } else if (c == '\\') {
        if (!Unescape(line, i, word)) return std::nullopt;
      } else if ((c == '%' || c == '$') && i + 1 < line.size() && line[i + 1] == c) {
        word += c;
        ++i;
      } else {
        word += c;
      }
    }
    // A word whose quote never closes makes the whole line fail instead of being cut short.
    if (quote != 0) return std::nullopt;
    words.push_back(std::move(word));
  }
  return words;
}

// Only Description is percent-escaped, and ParseServiceUnit unescapes only Description. The name
// and display name are written through OneLine alone and read back as they stand.
std::string ComposeServiceUnit(const std::string& name, const TServiceConfig& config,
                               const std::string& user) {
  // Description falls back to the display name when empty. ParseServiceUnit then reads that text
  // back as the description.
  std::string description = config.description.empty() ? config.displayName : config.description;
  std::ostringstream text;
  text << "# Written by the Quenlar service manager.\n"
       << "[Unit]\n"
       << "Description=" << EscapePercent(OneLine(description)) << "\n"
       << kNameKey << "=" << OneLine(name) << "\n"
       << kDisplayNameKey << "=" << OneLine(config.displayName) << "\n"
       << "\n[Service]\n"
       << "Type=simple\n"
       << "ExecStart=" << QuoteCommandWord(config.binaryPath);
  for (const std::string& argument : config.arguments) text << " " << QuoteCommandWord(argument);
  text << "\n"
       << "Restart=on-failure\n";
  // With no User= line the unit runs as root, and ParseServiceUnit reads the missing line as
  // "LocalSystem".
  if (!user.empty()) text << "User=" << OneLine(user) << "\n";
  // The start type and wait hint are written as plain numbers. ParseServiceUnit ignores either one
  // when it falls outside its range.
  text << kStartTypeKey << "=" << config.startType << "\n"
       << kWaitHintKey << "=" << config.waitHintMs << "\n"
       << "\n[Install]\n"
       << "WantedBy=multi-user.target\n";
  return text.str();
}

// Lines are trimmed and then handled one at a time. A section header is kept as it is written, so
// only exactly "[Unit]" or "[Service]" selects keys. Unknown keys, lines without '=', and keys in
// other sections are skipped.
std::optional<TServiceUnit> ParseServiceUnit(std::string_view text) {
  TServiceUnit unit;
  // The default account is "LocalSystem". A non-empty User= line replaces it with that Linux user
  // name.
  unit.config.account = "LocalSystem";
  bool haveCommand = false;
  std::string section;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    line = Trim(line);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      section = line;
      continue;
    }
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = Trim(line.substr(0, equals));
    std::string value = Trim(line.substr(equals + 1));
    std::int64_t number = 0;
    if (section == "[Unit]" && key == "Description") {
      unit.config.description = UnescapePercent(value);
    } else if (section == "[Unit]" && key == kNameKey) {
      unit.name = value;
    } else if (section == "[Unit]" && key == kDisplayNameKey) {
      unit.config.displayName = value;
    } else if (section == "[Service]" && key == "ExecStart" && !haveCommand) {
      std::optional<std::vector<std::string>> words = SplitCommandLine(value);
      if (!words || words->empty()) return std::nullopt;
      unit.config.binaryPath = words->front();
      unit.config.arguments.assign(words->begin() + 1, words->end());
      haveCommand = true;
    } else if (section == "[Service]" && key == "User" && !value.empty()) {
      unit.config.account = value;
    } else if (section == "[Service]" && key == kStartTypeKey && TryStrToInt64(value, number) &&
               number >= service_start::kBoot && number <= service_start::kDisabled) {
      unit.config.startType = static_cast<std::uint32_t>(number);
    } else if (section == "[Service]" && key == kWaitHintKey && TryStrToInt64(value, number) &&
               number >= 0 && number <= 0xFFFFFFFF) {
      unit.config.waitHintMs = static_cast<std::uint32_t>(number);
    }
  }
  if (!haveCommand) return std::nullopt;
  // This can still stay empty when the unit has no X-Quenlar-Name line. Callers then fill it from
  // the file name.
  if (unit.config.displayName.empty()) unit.config.displayName = unit.name;
  return unit;
}

}  // namespace quenlar
