/*
 * Reads a host's WMI override file. Each INI section is one instance of the class it names, and a
 * leading "-" marks that instance for removal. Each entry is one property, written "Name : type =
 * value" or "Name : type[] = {...}". ReadProperty splits the key, looks the type up in kCimTypes
 * and checks every value with CheckScalar, running TArrayParser first for arrays. A malformed
 * section or entry throws ELabError naming the file, the line and "[Section] key".
 */
#include "lab/wmi_override_reader.h"

#include <charconv>
#include <limits>

#include "lab/lab_error.h"
#include "lab/lab_ini.h"
#include "lab/lab_limits.h"
#include "lab/lab_text.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

struct TCimTypeName {
  std::string_view name;
  int type;
};

// Names are matched case-insensitively in LabCimTypeFromName. IsTextType and CheckScalar test
// these same codes.
constexpr TCimTypeName kCimTypes[] = {
    {"sint16", 2},   {"sint32", 3},  {"real32", 4},     {"real64", 5},      {"string", 8},
    {"boolean", 11}, {"sint8", 16},  {"uint8", 17},     {"uint16", 18},     {"uint32", 19},
    {"sint64", 20},  {"uint64", 21}, {"datetime", 101}, {"reference", 102}, {"char16", 103},
};

// A letter or underscore first, then letters, digits or underscores, up to kLabMaxKeyChars; "2x"
// and "a-b" are refused.
bool IsIdentifier(std::string_view name) {
  if (name.empty() || name.size() > kLabMaxKeyChars) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// string, datetime and reference: their values are kept exactly as given, and their array items
// must be quoted.
bool IsTextType(int type) {
  return type == 8 || type == 101 || type == 102;
}

// Checks a scalar against its type; returns the form kept in the model, or false.
bool CheckScalar(int type, std::string_view text, std::string& kept) {
  // kept starts as the input text. Only booleans are rewritten, to lower-case "true" or "false",
  // so "TRUE" is stored as "true".
  kept = std::string(text);
  if (IsTextType(type)) return true;
  if (type == 11) {
    if (SameText(text, "true"))
      kept = "true";
    else if (SameText(text, "false"))
      kept = "false";
    else
      return false;
    return true;
  }
  // Real and uint64 text must be consumed whole by from_chars, so "1.5x" and blank text fail. For
  // uint64, from_chars refuses a sign and reaches values above the int64_t that ParseLabInteger
  // fills.
  if (type == 4 || type == 5) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
  }
  if (type == 21) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
  }
  std::int64_t value = 0;
  if (!ParseLabInteger(text, value)) return false;
  // The remaining types go through ParseLabInteger and a range check by type: uint8 "300" fails
  // and sint8 "-128" passes. char16 shares the uint16 range, and sint64 accepts any parsed value.
  switch (type) {
    case 16:
      return value >= -128 && value <= 127;
    case 17:
      return value >= 0 && value <= 255;
    case 2:
      return value >= -32768 && value <= 32767;
    case 18:
    case 103:
      return value >= 0 && value <= 65535;
    case 3:
      return value >= std::numeric_limits<std::int32_t>::min() && value <= 0x7FFFFFFF;
    case 19:
      return value >= 0 && value <= 0xFFFFFFFFLL;
    default:
      return true;  // sint64
  }
}

class TArrayParser {
 public:
  TArrayParser(std::string_view text, bool quoted) : text_(text), quoted_(quoted) {}

  // False when the text is not "{ item, item }" with items of the right form.
  bool Parse(std::vector<std::string>& items) {
    if (text_.size() < 2 || text_.front() != '{' || text_.back() != '}') return false;
    std::string_view body = text_.substr(1, text_.size() - 2);
    std::size_t pos = 0;
    SkipBlanks(body, pos);
    if (pos == body.size()) return true;
    while (true) {
      std::string item;
      if (quoted_) {
        if (pos >= body.size() || body[pos] != '"') return false;
        ++pos;
        bool closed = false;
        while (pos < body.size()) {
          char c = body[pos++];
          if (c == '"') {
            closed = true;
            break;
          }
          if (c == '\\') {
            if (pos >= body.size() || (body[pos] != '"' && body[pos] != '\\')) return false;
            c = body[pos++];
          }
          item += c;
        }
        if (!closed) return false;
      } else {
        std::size_t comma = body.find(',', pos);
        std::size_t end = comma == std::string_view::npos ? body.size() : comma;
        item = Trim(body.substr(pos, end - pos));
        if (item.empty()) return false;
        pos = end;
      }
      items.push_back(std::move(item));
      if (items.size() > kLabMaxListItems) return false;
      SkipBlanks(body, pos);
      if (pos == body.size()) return true;
      if (body[pos] != ',') return false;
      ++pos;
      SkipBlanks(body, pos);
    }
  }

 private:
  static void SkipBlanks(std::string_view body, std::size_t& pos) {
    while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
  }
  std::string_view text_;
  bool quoted_;
};

TLabWmiProperty ReadProperty(const std::filesystem::path& file, const TLabIniSection& section,
                             const TLabIniEntry& entry) {
  std::string field = "[" + section.name + "] " + entry.key;
  std::size_t colon = entry.key.find(':');
  if (colon == std::string::npos) {
    throw ELabError(file, entry.line, field, "not \"Name : type = value\"");
  }
  TLabWmiProperty property;
  property.name = Trim(std::string_view(entry.key).substr(0, colon));
  std::string type = LowerCase(Trim(std::string_view(entry.key).substr(colon + 1)));
  if (!IsIdentifier(property.name)) throw ELabError(file, entry.line, field, "not a property name");
  // The "[]" suffix is stripped only from a type longer than two characters, so a bare "[]" stays
  // and fails the type lookup. "uint16 []" works because the rest is trimmed.
  if (type.size() > 2 && type.ends_with("[]")) {
    property.isArray = true;
    type = Trim(std::string_view(type).substr(0, type.size() - 2));
  }
  property.cimType = LabCimTypeFromName(type);
  if (property.cimType < 0) {
    throw ELabError(file, entry.line, field, EchoLabValue(type) + " is not a CIM type");
  }
  // An entry with no value makes a null property with no values. The length limit applies to the
  // whole raw value, before an array is split.
  property.isNull = !entry.hasValue;
  if (property.isNull) return property;
  if (entry.value.size() > kLabMaxTextBytes) {
    throw ELabError(file, entry.line, field,
                    "longer than " + std::to_string(kLabMaxTextBytes) + " bytes");
  }
  std::vector<std::string> items;
  if (property.isArray) {
    TArrayParser parser(entry.value, IsTextType(property.cimType));
    if (!parser.Parse(items)) {
      throw ELabError(file, entry.line, field,
                      IsTextType(property.cimType) ? "not an array {\"text\", ...} of quoted items"
                                                   : "not an array {item, ...}");
    }
  } else {
    items.push_back(entry.value);
  }
  for (const std::string& item : items) {
    std::string kept;
    if (!CheckScalar(property.cimType, item, kept)) {
      throw ELabError(file, entry.line, field, EchoLabValue(item) + " is not a " + type + " value");
    }
    property.values.push_back(std::move(kept));
  }
  return property;
}

}  // namespace

int LabCimTypeFromName(std::string_view name) {
  for (const TCimTypeName& entry : kCimTypes) {
    if (SameText(entry.name, name)) return entry.type;
  }
  return -1;
}

std::string LabCimTypeName(int cimType) {
  for (const TCimTypeName& entry : kCimTypes) {
    if (entry.type == cimType) return std::string(entry.name);
  }
  return {};
}

std::vector<TLabWmiInstance> ReadLabWmiFile(const std::filesystem::path& file) {
  TLabIniFile ini = ReadLabIni(file, true);
  std::vector<TLabWmiInstance> instances;
  for (const TLabIniSection& section : ini.sections) {
    TLabWmiInstance instance;
    // "[-Win32_Service]" yields class Win32_Service with remove set.
    instance.remove = section.name.starts_with("-");
    instance.className = instance.remove ? section.name.substr(1) : section.name;
    if (!IsIdentifier(instance.className)) {
      throw ELabError(file, section.line, "[" + section.name + "]", "not a WMI class name");
    }
    for (const TLabIniEntry& entry : section.entries) {
      TLabWmiProperty property = ReadProperty(file, section, entry);
      // Property names are compared case-insensitively, so "Name" and "NAME" in one section count
      // as a duplicate.
      for (const TLabWmiProperty& earlier : instance.properties) {
        if (SameText(earlier.name, property.name)) {
          throw ELabError(file, entry.line, "[" + section.name + "] " + property.name,
                          "property given twice");
        }
      }
      instance.properties.push_back(std::move(property));
    }
    instances.push_back(std::move(instance));
  }
  return instances;
}

}  // namespace quenlar
