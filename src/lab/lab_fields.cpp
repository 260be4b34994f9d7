/*
 * TLabFields reads typed values out of one parsed section and turns every refusal into an
 * ELabError whose field is "[Section] key". The constructor refuses entries without a value and
 * keys given twice, so each later lookup finds at most one entry. Every typed reader goes through
 * Take, which marks the entry used, while Has, Lookup and Line only look. Finish, called after the
 * last read, then refuses the first entry nobody took. The object keeps references to the path and
 * the section, so both must outlive it.
 */
#include "lab/lab_fields.h"

#include <charconv>

#include "lab/lab_error.h"
#include "util/string_utils.h"

namespace quenlar {

// Entries without a value are refused here even when the file was read with bare keys allowed.
// Duplicates are found by comparing each key with every earlier one; the error points at the later
// line and cites the first.
TLabFields::TLabFields(const std::filesystem::path& file, const TLabIniSection& section)
    : file_(file), section_(section), used_(section.entries.size(), false) {
  for (std::size_t i = 0; i < section.entries.size(); ++i) {
    const TLabIniEntry& entry = section.entries[i];
    if (!entry.hasValue) Fail(entry.key, "line is not \"key = value\"");
    for (std::size_t j = 0; j < i; ++j) {
      if (SameText(section.entries[j].key, entry.key)) {
        throw ELabError(
            file_, entry.line, FieldName(entry.key),
            "given twice (first on line " + std::to_string(section.entries[j].line) + ")");
      }
    }
  }
}

bool TLabFields::Has(std::string_view key) const {
  return Lookup(key) != nullptr;
}

const TLabIniEntry* TLabFields::Lookup(std::string_view key) const {
  for (const TLabIniEntry& entry : section_.entries) {
    if (SameText(entry.key, key)) return &entry;
  }
  return nullptr;
}

// Marking the entry used is what lets Finish tell read keys from unknown ones.
const TLabIniEntry* TLabFields::Take(std::string_view key) {
  for (std::size_t i = 0; i < section_.entries.size(); ++i) {
    if (SameText(section_.entries[i].key, key)) {
      used_[i] = true;
      return &section_.entries[i];
    }
  }
  return nullptr;
}

// An absent key and an empty value both give "", but only a present key is marked used.
std::string TLabFields::Text(std::string_view key, std::size_t maxBytes) {
  const TLabIniEntry* entry = Take(key);
  if (entry == nullptr) return {};
  if (entry->value.size() > maxBytes) {
    Fail(key, "longer than " + std::to_string(maxBytes) + " bytes");
  }
  return entry->value;
}

// Has is asked first because Text cannot tell "missing" from "empty".
std::string TLabFields::RequiredText(std::string_view key, std::size_t maxBytes) {
  if (!Has(key)) Fail(key, "missing");
  std::string value = Text(key, maxBytes);
  if (value.empty()) Fail(key, "empty");
  return value;
}

// The whole value must parse: "12abc", "+5", " 5" and a number beyond 64 bits all fail as not a
// whole number. "-3" parses, and with min 0 it fails as "-3 is outside 0..max".
std::int64_t TLabFields::Integer(std::string_view key, std::int64_t min, std::int64_t max,
                                 std::int64_t fallback) {
  const TLabIniEntry* entry = Take(key);
  if (entry == nullptr) return fallback;
  const std::string& text = entry->value;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    Fail(key, "not a whole number: " + EchoLabValue(text));
  }
  if (value < min || value > max) {
    Fail(key, IntToStr(value) + " is outside " + IntToStr(min) + ".." + IntToStr(max));
  }
  return value;
}

std::int64_t TLabFields::RequiredInteger(std::string_view key, std::int64_t min, std::int64_t max) {
  if (!Has(key)) Fail(key, "missing");
  // The fallback of 0 is never returned, since the key is known to be present.
  return Integer(key, min, max, 0);
}

// The hexadecimal prefix is taken only when digits follow it: "0x" alone is parsed as decimal and
// fails on the "x". Parsing into 64 bits lets "0x100000000" reach the range test; a leading "-" is
// refused by the unsigned parse. The error echoes the value with its prefix.
std::uint32_t TLabFields::Bits32(std::string_view key, std::uint32_t fallback) {
  const TLabIniEntry* entry = Take(key);
  if (entry == nullptr) return fallback;
  std::string_view text = entry->value;
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      value > 0xFFFFFFFFull) {
    Fail(key, "not a 32-bit number: " + EchoLabValue(entry->value));
  }
  return static_cast<std::uint32_t>(value);
}

bool TLabFields::Flag(std::string_view key, bool fallback) {
  const TLabIniEntry* entry = Take(key);
  if (entry == nullptr) return fallback;
  const std::string& text = entry->value;
  // "1" and "0" must match exactly; the words are compared without case.
  if (SameText(text, "yes") || SameText(text, "true") || text == "1") return true;
  if (SameText(text, "no") || SameText(text, "false") || text == "0") return false;
  Fail(key, "not yes or no: " + EchoLabValue(text));
}

// With names {"auto", "manual"}, a value of "Manual" gives 1. The list of expected names is
// complete only when nothing matched, which is the only case where it is used.
int TLabFields::Choice(std::string_view key, std::initializer_list<std::string_view> names,
                       int fallback) {
  const TLabIniEntry* entry = Take(key);
  if (entry == nullptr) return fallback;
  int index = 0;
  std::string expected;
  for (std::string_view name : names) {
    if (SameText(entry->value, name)) return index;
    expected += (index == 0 ? "" : ", ") + std::string(name);
    ++index;
  }
  Fail(key, EchoLabValue(entry->value) + " is not one of " + expected);
}

// The whole value is bounded by Text's default length first. "a, b" gives two items; "a,,b", "a,"
// and "a, ,b" all fail as an empty item. The count is checked after each push, so the 1025th item
// fails.
std::vector<std::string> TLabFields::List(std::string_view key) {
  std::string text = Text(key);
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    std::string item = Trim(std::string_view(text).substr(
        start, comma == std::string::npos ? std::string::npos : comma - start));
    if (item.empty()) Fail(key, "empty item in list");
    items.push_back(std::move(item));
    if (items.size() > kLabMaxListItems) {
      Fail(key, "more than " + std::to_string(kLabMaxListItems) + " items");
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

int TLabFields::Line(std::string_view key) const {
  const TLabIniEntry* entry = Lookup(key);
  // A missing key is therefore reported at the section's header line.
  return entry != nullptr ? entry->line : section_.line;
}

std::string TLabFields::FieldName(std::string_view key) const {
  return "[" + section_.name + "] " + std::string(key);
}

void TLabFields::Fail(std::string_view key, const std::string& problem) const {
  throw ELabError(file_, Line(key), FieldName(key), problem);
}

void TLabFields::Finish() const {
  // Entries are checked in file order, so the first unknown key written is the one reported.
  for (std::size_t i = 0; i < section_.entries.size(); ++i) {
    if (!used_[i]) Fail(section_.entries[i].key, "unknown key");
  }
}

}  // namespace quenlar
