#pragma once
// An INI file held in memory: sections of "key=value" lines, names matched without case, the
// order and every unknown section, key and comment kept, so rewriting a file changes only what
// was written. Numbers are written with "." and read with "." or ",", whatever the locale.
#include <cstdint>
#include <string>
#include <vector>

#include "util/exception.h"

namespace quenlar {

QUENLAR_DECLARE_EXCEPTION(EIniFileError, Exception);

class TMemIniFile {
 public:
  TMemIniFile() = default;
  // Reads the file when it exists. Raises EIniFileError naming the file (and the line) when it
  // cannot be read or holds a line that is neither a section, a key, a comment nor blank.
  explicit TMemIniFile(std::string systemPath);

  // Parses text; `origin` names it in error messages.
  void LoadFromText(const std::string& text, const std::string& origin);
  std::string ToText() const;  // CR LF line ends

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  std::vector<std::string> ReadSection(const std::string& section) const;  // its key names
  std::vector<std::string> ReadSections() const;

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  // A 32-bit integer, decimal or "0x" hexadecimal; anything else, and a number beyond the
  // 32-bit range (which would otherwise wrap), reads as the fallback.
  std::int32_t ReadInteger(const std::string& section, const std::string& key,
                           std::int32_t fallback) const;
  bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;
  double ReadFloat(const std::string& section, const std::string& key, double fallback) const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int64_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);  // "1"/"0"
  void WriteFloat(const std::string& section, const std::string& key, double value);
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);

  // Writes the image to its file atomically (a temporary file renamed over the old one), as
  // Windows-1252 when every character has a form there, otherwise as UTF-8 with a byte-order
  // mark. Raises EIniFileError naming the file on failure.
  void UpdateFile() const;
  const std::string& FileName() const { return fileName_; }

 private:
  struct TLine {
    std::string key;  // empty for comments and blank lines
    std::string value;
    std::string raw;  // comments and blank lines as read
  };
  struct TSection {
    std::string name;
    std::vector<TLine> lines;
  };

  const TSection* FindSection(const std::string& name) const;
  TSection& SectionForWrite(const std::string& name);
  const TLine* FindKey(const std::string& section, const std::string& key) const;

  std::string fileName_;
  std::vector<std::string> leading_;  // comments before the first section
  std::vector<TSection> sections_;
};

}  // namespace quenlar
