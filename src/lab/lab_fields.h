#pragma once
// Typed reading of one section's entries. Every refusal is an ELabError naming the file, the
// line and the field as "[Section] key"; keys are compared without letter case, a key given
// twice and a key nobody asked for are errors too (Finish).
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "lab/lab_ini.h"
#include "lab/lab_limits.h"

namespace quenlar {

class TLabFields {
 public:
  TLabFields(const std::filesystem::path& file, const TLabIniSection& section);

  bool Has(std::string_view key) const;
  std::string Text(std::string_view key, std::size_t maxBytes = kLabMaxTextBytes);
  std::string RequiredText(std::string_view key, std::size_t maxBytes = kLabMaxTextBytes);
  std::int64_t Integer(std::string_view key, std::int64_t min, std::int64_t max,
                       std::int64_t fallback);
  std::int64_t RequiredInteger(std::string_view key, std::int64_t min, std::int64_t max);
  // Decimal or "0x" hexadecimal, 0 to 0xFFFFFFFF.
  std::uint32_t Bits32(std::string_view key, std::uint32_t fallback);
  bool Flag(std::string_view key, bool fallback);  // yes/no, true/false, 1/0
  // The index of the value among `names` (compared without case).
  int Choice(std::string_view key, std::initializer_list<std::string_view> names, int fallback);
  // Comma-separated items, each trimmed and not empty; an empty value is an empty list.
  std::vector<std::string> List(std::string_view key);

  int Line(std::string_view key) const;  // the key's line, or the section's when absent
  std::string FieldName(std::string_view key) const;
  [[noreturn]] void Fail(std::string_view key, const std::string& problem) const;
  // Refuses the keys no reader asked for.
  void Finish() const;

 private:
  const TLabIniEntry* Take(std::string_view key);
  const TLabIniEntry* Lookup(std::string_view key) const;

  const std::filesystem::path& file_;
  const TLabIniSection& section_;
  std::vector<bool> used_;
};

}  // namespace quenlar
