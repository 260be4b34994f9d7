// Writing .reg text the way regedit exports it: header, then each key (parents before
// children, subkeys by name) with its values, a blank line after each key, CR LF line ends.
#include <cstdint>
#include <cstdio>

#include "platform/registry/hive_format.h"
#include "platform/registry/hive_key.h"
#include "util/text_encoding.h"

namespace quenlar {
namespace {

constexpr std::string_view kCrLf = "\r\n";
// Hex data lines are wrapped so that no line gets much longer than 80 characters.
constexpr std::size_t kWrapColumn = 77;

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

// A String value is written as quoted text when that reads back to the very same bytes: one
// terminator, valid UTF-8, no line-breaking control characters. Anything else goes as hex(1).
bool IsPlainString(const TRegValue& value) {
  if (value.type != TRegDataType::String || value.data.empty() || value.data.back() != 0) {
    return false;
  }
  std::string_view text(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1);
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
  }
  return IsValidUtf8(text);
}

bool IsTextType(TRegDataType type) {
  return type == TRegDataType::String || type == TRegDataType::ExpandString ||
         type == TRegDataType::MultiString;
}

void AppendHex(std::string& out, std::size_t lineStart, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.reserve(out.size() + bytes.size() * 3 + bytes.size() / 8);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
    if (i + 1 < bytes.size()) {
      out += ',';
      if (out.size() - lineStart >= kWrapColumn) {
        out += "\\\r\n  ";
        lineStart = out.size() - 2;
      }
    }
  }
}

void AppendValue(std::string& out, const std::string& name, const TRegValue& value) {
  std::size_t lineStart = out.size();
  if (name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, name);
  }
  out += '=';
  std::string_view bytes(reinterpret_cast<const char*>(value.data.data()), value.data.size());
  if (IsPlainString(value)) {
    AppendQuoted(out, bytes.substr(0, bytes.size() - 1));
    return;
  }
  if (value.type == TRegDataType::Integer && value.data.size() == 4) {
    char digits[16];
    std::uint32_t number = static_cast<std::uint32_t>(value.data[0]) |
                           (static_cast<std::uint32_t>(value.data[1]) << 8) |
                           (static_cast<std::uint32_t>(value.data[2]) << 16) |
                           (static_cast<std::uint32_t>(value.data[3]) << 24);
    std::snprintf(digits, sizeof digits, "%08x", number);
    out += "dword:";
    out += digits;
    return;
  }
  if (value.type == TRegDataType::Binary) {
    out += "hex:";
  } else {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
    out += prefix;
  }
  if (IsTextType(value.type)) {
    AppendHex(out, lineStart, Utf8ToUtf16Le(bytes));
  } else {
    AppendHex(out, lineStart, bytes);
  }
}

void AppendKey(std::string& out, const THiveKey& key, const std::string& fullName,
               bool writeWhenEmpty) {
  if (writeWhenEmpty || !key.Values().empty()) {
    out += '[';
    out += fullName;
    out += ']';
    out += kCrLf;
    for (const TNamedRegValue& value : key.Values()) {
      AppendValue(out, value.name, value.value);
      out += kCrLf;
    }
    out += kCrLf;
  }
  for (const auto& entry : key.Children()) {
    AppendKey(out, *entry.second, fullName + '\\' + entry.second->Name(), true);
  }
}

std::string Header() {
  std::string out(kRegFileHeader);
  out += kCrLf;
  out += kCrLf;
  return out;
}

}  // namespace

std::string FormatRegValue(const std::string& name, const TRegValue& value) {
  std::string out;
  AppendValue(out, name, value);
  return out;
}

std::string FormatHive(const THiveKey& root, const std::string& rootName) {
  std::string out = Header();
  AppendKey(out, root, rootName, false);
  return out;
}

std::string FormatKeyExport(const THiveKey& key, const std::string& fullName) {
  std::string out = Header();
  AppendKey(out, key, fullName, true);
  return out;
}

}  // namespace quenlar
