#pragma once
// The line format every lab file shares: "[Section]" lines, "key = value" lines, comments
// starting with ";" or "#". Reading is strict and bounded (see lab_limits.h); what the entries
// mean is for the readers of each file kind.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quenlar {

struct TLabIniEntry {
  std::string key;    // trimmed, as written
  std::string value;  // trimmed; one pair of surrounding double quotes removed
  bool hasValue = true;
  int line = 0;
};

struct TLabIniSection {
  std::string name;  // between the brackets, trimmed
  int line = 0;
  std::vector<TLabIniEntry> entries;
};

struct TLabIniFile {
  std::filesystem::path path;
  std::vector<TLabIniSection> sections;
};

// Reads and parses a file; raises ELabError naming the file and line. With allowBareKeys a line
// without "=" is an entry without value; otherwise it is an error.
TLabIniFile ReadLabIni(const std::filesystem::path& path, bool allowBareKeys = false);
TLabIniFile ParseLabIni(const std::filesystem::path& path, std::string_view text,
                        bool allowBareKeys = false);

// Writes a value so that it reads back unchanged: quoted when it has surrounding blanks or is
// itself enclosed in double quotes.
std::string QuoteLabValue(std::string_view value);

}  // namespace quenlar
