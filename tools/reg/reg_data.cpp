/*
 * Converts registry data between the command-line text of quenlar-reg and the raw bytes of a
 * TRegValue, and between type names and TRegDataType. ParseRegData builds the bytes from /d text
 * and throws ERegistryException when the text does not fit the type. FormatRegData turns stored
 * bytes back into the text printed by QUERY. kTypeNames is the one table behind both RegTypeName
 * and RegTypeFromName.
 */
#include "reg_data.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "util/display_text.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

struct TTypeName {
  TRegDataType type;
  const char* name;
};

// A type missing from this table prints as a hex number and cannot be named with /t.
constexpr TTypeName kTypeNames[] = {
    {TRegDataType::None, "REG_NONE"},
    {TRegDataType::String, "REG_SZ"},
    {TRegDataType::ExpandString, "REG_EXPAND_SZ"},
    {TRegDataType::Binary, "REG_BINARY"},
    {TRegDataType::Integer, "REG_DWORD"},
    {TRegDataType::IntegerBigEndian, "REG_DWORD_BIG_ENDIAN"},
    {TRegDataType::Link, "REG_LINK"},
    {TRegDataType::MultiString, "REG_MULTI_SZ"},
    {TRegDataType::ResourceList, "REG_RESOURCE_LIST"},
    {TRegDataType::FullResourceDescriptor, "REG_FULL_RESOURCE_DESCRIPTOR"},
    {TRegDataType::ResourceRequirementsList, "REG_RESOURCE_REQUIREMENTS_LIST"},
    {TRegDataType::QWord, "REG_QWORD"},
};

[[noreturn]] void Invalid(TRegDataType type, const std::string& data) {
  throw ERegistryException("Invalid data '" + EchoText(data) + "' for " + RegTypeName(type) + ".");
}

// Decimal, or hexadecimal after 0x; nothing else, not even blanks.
bool ParseUnsigned(const std::string& text, std::uint64_t limit, std::uint64_t& value) {
  // The 0x prefix needs at least one digit after it; "0x" alone is read as decimal and rejected at
  // the 'x'.
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  std::size_t start = hex ? 2 : 0;
  // Empty text is rejected here, so callers that accept it must test for it first.
  if (start >= text.size()) return false;
  std::uint64_t base = hex ? 16 : 10;
  value = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    std::uint64_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint64_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint64_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint64_t>(c - 'A' + 10);
    } else {
      return false;
    }
    // Checks for overflow before multiplying. With limit 4294967295, "4294967295" is accepted, but
    // "4294967296" is rejected because 429496729 > (4294967295 - 6) / 10 = 429496728.
    if (value > (limit - digit) / base) return false;
    value = value * base + digit;
  }
  return true;
}

// Each string is stored with its terminating NUL byte.
void AppendText(std::vector<std::uint8_t>& data, const std::string& text) {
  data.insert(data.end(), text.begin(), text.end());
  data.push_back(0);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two uppercase digits per byte, with no spaces: {0x0A, 0xFF} gives "0AFF".
std::string HexBytes(const std::vector<std::uint8_t>& data) {
  std::string out;
  out.reserve(data.size() * 2);
  for (std::uint8_t byte : data) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
  }
  return out;
}

// The first byte is the least significant: {0x01, 0x02} gives 0x0201.
std::uint64_t LittleEndian(const std::vector<std::uint8_t>& data) {
  std::uint64_t value = 0;
  for (std::size_t i = data.size(); i-- > 0;) value = (value << 8) | data[i];
  return value;
}

}  // namespace

std::string RegTypeName(TRegDataType type) {
  for (const TTypeName& entry : kTypeNames) {
    if (entry.type == type) return entry.name;
  }
  // A type outside the table shows as its number in hex, e.g. 64 gives "0x40".
  char name[32];
  std::snprintf(name, sizeof name, "0x%x", static_cast<unsigned>(type));
  return name;
}

std::optional<TRegDataType> RegTypeFromName(const std::string& name) {
  for (const TTypeName& entry : kTypeNames) {
    if (SameText(name, entry.name)) return entry.type;
  }
  return std::nullopt;
}

TRegValue ParseRegData(TRegDataType type, const std::string& data, const std::string& separator) {
  // Text types store the text plus one NUL, so empty data is a single zero byte.
  TRegValue value{type, {}};
  switch (type) {
    case TRegDataType::String:
    case TRegDataType::ExpandString:
      AppendText(value.data, data);
      return value;
    case TRegDataType::MultiString: {
      std::size_t start = 0;
      // With the default separator, "a\0b" gives the bytes a 0 b 0 0. Empty data skips the loop
      // and leaves one zero byte, an empty list.
      while (start < data.size()) {
        std::size_t end = data.find(separator, start);
        if (end == std::string::npos) end = data.size();
        // An empty item would end the list early for every reader.
        if (end == start) Invalid(type, data);
        AppendText(value.data, data.substr(start, end - start));
        // A separator at the very end ends the list.
        start = end == data.size() ? end : end + separator.size();
      }
      value.data.push_back(0);
      return value;
    }
    case TRegDataType::Integer:
    case TRegDataType::IntegerBigEndian:
    case TRegDataType::QWord: {
      std::uint64_t number = 0;
      bool wide = type == TRegDataType::QWord;
      // Empty data gives 0. The limit follows the width, so REG_DWORD_BIG_ENDIAN is capped at 32
      // bits like REG_DWORD.
      if (!data.empty() && !ParseUnsigned(data, wide ? UINT64_MAX : UINT32_MAX, number)) {
        Invalid(type, data);
      }
      std::size_t size = wide ? 8 : 4;
      for (std::size_t i = 0; i < size; ++i) {
        // 0x12345678 as REG_DWORD stores 78 56 34 12; as REG_DWORD_BIG_ENDIAN it stores 12 34 56
        // 78.
        std::size_t shift = type == TRegDataType::IntegerBigEndian ? 8 * (size - 1 - i) : 8 * i;
        value.data.push_back(static_cast<std::uint8_t>(number >> shift));
      }
      return value;
    }
    // Every other type, REG_BINARY and REG_NONE included, takes pairs of hex digits in either
    // case: "0aFF" gives 0A FF. An odd length is rejected.
    default: {
      if (data.size() % 2 != 0) Invalid(type, data);
      for (std::size_t i = 0; i < data.size(); i += 2) {
        int high = HexDigit(data[i]);
        int low = HexDigit(data[i + 1]);
        if (high < 0 || low < 0) Invalid(type, data);
        value.data.push_back(static_cast<std::uint8_t>(high * 16 + low));
      }
      return value;
    }
  }
}

std::string FormatRegData(const TRegValue& value) {
  const auto* bytes = reinterpret_cast<const char*>(value.data.data());
  std::size_t size = value.data.size();
  switch (value.type) {
    case TRegDataType::String:
    case TRegDataType::ExpandString:
      // Stops at the first NUL, or at the end when the data has no terminator, since strnlen is
      // bounded by the size.
      return std::string(bytes, ::strnlen(bytes, size));
    case TRegDataType::MultiString: {
      std::string out;
      std::size_t start = 0;
      while (start < size) {
        // Items are joined with the literal text backslash-zero. An empty string ends the list,
        // and so does the end of the data.
        std::size_t length = ::strnlen(bytes + start, size - start);
        if (length == 0) break;
        if (!out.empty()) out += "\\0";
        out.append(bytes + start, length);
        // Skipping the NUL can step past the end after an unterminated last item, which ends the
        // loop.
        start += length + 1;
      }
      return out;
    }
    case TRegDataType::Integer:
    case TRegDataType::QWord:
      // Only the exact width prints as a number: 78 56 34 12 gives "0x12345678". Other sizes print
      // as raw hex bytes.
      if (size == (value.type == TRegDataType::QWord ? 8u : 4u)) {
        char number[24];
        std::snprintf(number, sizeof number, "0x%llx",
                      static_cast<unsigned long long>(LittleEndian(value.data)));
        return number;
      }
      return HexBytes(value.data);
    // REG_DWORD_BIG_ENDIAN and every type not handled above print as hex bytes.
    default:
      return HexBytes(value.data);
  }
}

}  // namespace quenlar
