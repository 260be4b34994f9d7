/*
 * Decodes an INI file's bytes to UTF-8 and parses them into an ordered in-memory image of sections
 * and lines, with comments and blank lines kept in place. Reads and writes then work on that image
 * alone: sections and keys are found by a linear scan, names are compared without case through
 * SameText, and a repeated section is merged into its first occurrence. Nothing reaches the disk
 * until UpdateFile serialises the image, writes it to a temporary file, syncs it and renames it
 * over the target. LoadFromText replaces the whole image.
 */
#include "config/ini_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/files/local_path.h"
#include "util/ini_lines.h"
#include "util/string_utils.h"
#include "util/text_encoding.h"

namespace quenlar {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Files written by the Windows product are in its single-byte code page; ours may be UTF-8.
std::string DecodeFileText(const std::string& bytes) {
  std::string_view view(bytes);
  // A UTF-8 byte-order mark is stripped and the rest is taken as UTF-8 as it stands.
  if (view.substr(0, 3) == kUtf8Bom) return std::string(view.substr(3));
  // FF FE is the UTF-16LE byte-order mark; the two mark bytes are dropped before conversion.
  if (view.size() >= 2 && view[0] == '\xFF' && view[1] == '\xFE') {
    return Utf16LeToUtf8(view.substr(2));
  }
  if (IsValidUtf8(view)) return bytes;
  // Bytes that are not valid UTF-8 are converted as Windows-1252 text.
  return Cp1252ToUtf8(view);
}

}  // namespace

TMemIniFile::TMemIniFile(std::string systemPath) : fileName_(std::move(systemPath)) {
  auto local = ToLocalPath(fileName_);
  std::error_code error;
  // A missing file, or one whose existence cannot be checked (the error code is not inspected),
  // gives an empty image instead of an error; UpdateFile can later create it.
  if (!std::filesystem::exists(local, error)) return;
  std::ifstream in(local, std::ios::binary);
  if (!in) {
    throw EIniFileError("Cannot open file \"" + fileName_ + "\". " + std::strerror(errno));
  }
  std::ostringstream content;
  // The file is read whole and in binary, so CR LF pairs and byte-order marks reach DecodeFileText
  // unchanged.
  content << in.rdbuf();
  if (in.bad()) {
    throw EIniFileError("Cannot read file \"" + fileName_ + "\". " + std::strerror(errno));
  }
  LoadFromText(DecodeFileText(content.str()), fileName_);
}

void TMemIniFile::LoadFromText(const std::string& text, const std::string& origin) {
  // Clearing first makes a second call replace the image rather than append to it.
  leading_.clear();
  sections_.clear();
  TSection* current = nullptr;  // a repeated section continues the first one
  for (const TIniLine& line : SplitIniLines(text, TIniLineEnds::Any)) {
    // Every parse error throws, so parsing stops at the first bad line; a caller of LoadFromText
    // is left with the lines before it.
    auto fail = [&](const std::string& why) {
      throw EIniFileError("Error in settings file \"" + origin + "\" at line " +
                          IntToStr(line.number) + " : " + why);
    };
    // This test runs before the kind is checked, so a zero byte fails even in a comment or blank
    // line.
    if (line.raw.find('\0') != std::string_view::npos) fail("the line holds a zero byte");
    switch (line.kind) {
      case TIniLineKind::Blank:
      case TIniLineKind::Comment:
        // Comments before any section go to leading_. Later comments stay in place in their
        // section as raw text with an empty key, so key lookups skip them.
        if (current == nullptr) {
          leading_.emplace_back(line.raw);
        } else {
          current->lines.push_back({"", "", std::string(line.raw)});
        }
        break;
      case TIniLineKind::UnclosedSection:
        fail("a section name lacks its closing bracket");
        break;
      case TIniLineKind::Section:
        if (line.name.empty()) fail("a section has no name");
        // current is reassigned from the returned reference each time, so a push_back that moves
        // sections_ never leaves it pointing at freed storage.
        current = &SectionForWrite(std::string(line.name));
        break;
      case TIniLineKind::NoEquals:
        fail("expected \"key=value\"");
        break;
      case TIniLineKind::Entry:
        if (current == nullptr) fail("a key stands before the first section");
        if (line.name.empty()) fail("a value has no key");
        // Duplicate keys are all kept and written back, but FindKey returns the first, so later
        // duplicates are never read.
        current->lines.push_back({std::string(line.name), std::string(line.value), ""});
        break;
    }
  }
}

std::string TMemIniFile::ToText() const {
  std::string out;
  // Leading comments come first, then each section header followed by its lines in stored order;
  // an empty section still writes its header.
  for (const auto& line : leading_) out += line + "\r\n";
  for (const auto& section : sections_) {
    out += "[" + section.name + "]\r\n";
    for (const auto& line : section.lines) {
      out += (line.key.empty() ? line.raw : line.key + "=" + line.value) + "\r\n";
    }
  }
  return out;
}

const TMemIniFile::TSection* TMemIniFile::FindSection(const std::string& name) const {
  for (const auto& section : sections_) {
    // The first match wins. Sections are only added through SectionForWrite, which refuses a
    // second name that differs only in case.
    if (SameText(section.name, name)) return &section;
  }
  return nullptr;
}

TMemIniFile::TSection& TMemIniFile::SectionForWrite(const std::string& name) {
  for (auto& section : sections_) {
    if (SameText(section.name, name)) return section;
  }
  sections_.push_back({name, {}});
  return sections_.back();
}

const TMemIniFile::TLine* TMemIniFile::FindKey(const std::string& section,
                                               const std::string& key) const {
  const TSection* found = FindSection(section);
  if (found == nullptr) return nullptr;
  for (const auto& line : found->lines) {
    // Comment and blank lines have an empty key, so they never match, and neither does a query for
    // an empty key.
    if (!line.key.empty() && SameText(line.key, key)) return &line;
  }
  return nullptr;
}

bool TMemIniFile::SectionExists(const std::string& section) const {
  return FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return FindKey(section, key) != nullptr;
}

std::vector<std::string> TMemIniFile::ReadSection(const std::string& section) const {
  std::vector<std::string> keys;
  if (const TSection* found = FindSection(section)) {
    for (const auto& line : found->lines) {
      if (!line.key.empty()) keys.push_back(line.key);
    }
  }
  return keys;
}

std::vector<std::string> TMemIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const auto& section : sections_) names.push_back(section.name);
  return names;
}

std::string TMemIniFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& fallback) const {
  const TLine* line = FindKey(section, key);
  return line != nullptr ? line->value : fallback;
}

std::int32_t TMemIniFile::ReadInteger(const std::string& section, const std::string& key,
                                      std::int32_t fallback) const {
  const TLine* line = FindKey(section, key);
  std::int64_t value = 0;
  // The value is parsed into 64 bits so the range test sees its true size: "3000000000" exceeds
  // 2147483647 and returns the fallback.
  if (line == nullptr || !TryStrToInt64(line->value, value)) return fallback;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return fallback;
  }
  return static_cast<std::int32_t>(value);
}

bool TMemIniFile::ReadBool(const std::string& section, const std::string& key,
                           bool fallback) const {
  // Any non-zero integer reads true and "0" reads false; a value that does not parse as an integer
  // gives the fallback.
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

double TMemIniFile::ReadFloat(const std::string& section, const std::string& key,
                              double fallback) const {
  const TLine* line = FindKey(section, key);
  return line != nullptr ? StrToFloatDef(line->value, fallback) : fallback;
}

void TMemIniFile::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
  // A missing section is created at the end of the image, even for a write that changes nothing
  // else.
  TSection& target = SectionForWrite(section);
  // A line break inside a value would split it into lines the reader takes for keys.
  std::string clean = ReplaceAll(ReplaceAll(value, "\r", " "), "\n", " ");
  for (auto& line : target.lines) {
    // Only the first matching key is updated. It keeps its position and the spelling of its key,
    // and later duplicates stay as they were.
    if (!line.key.empty() && SameText(line.key, key)) {
      line.value = clean;
      return;
    }
  }
  // New keys go after the section's last key, ahead of trailing blank lines.
  auto at = target.lines.end();
  while (at != target.lines.begin() && std::prev(at)->key.empty()) --at;
  // Example: with lines a=1, b=2, blank, blank, the walk stops after b, so c=3 lands before the
  // blank lines.
  target.lines.insert(at, {key, clean, ""});
}

void TMemIniFile::WriteInteger(const std::string& section, const std::string& key,
                               std::int64_t value) {
  // A value outside the 32-bit range is written as it is, and ReadInteger then reads it back as
  // the fallback.
  WriteString(section, key, IntToStr(value));
}

void TMemIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TMemIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  // The value is written with 15 significant digits, so a double that needs more digits is rounded
  // on write.
  WriteString(section, key, FloatToStrG(value, 15));
}

void TMemIniFile::EraseSection(const std::string& section) {
  // Every section whose name matches without case is removed, along with its comment lines.
  std::erase_if(sections_, [&](const TSection& s) { return SameText(s.name, section); });
}

void TMemIniFile::DeleteKey(const std::string& section, const std::string& key) {
  for (auto& s : sections_) {
    if (!SameText(s.name, section)) continue;
    // Every matching key is removed, duplicates included. The section and its comments stay even
    // when no key is left.
    std::erase_if(s.lines, [&](const TLine& l) { return !l.key.empty() && SameText(l.key, key); });
  }
}

void TMemIniFile::UpdateFile() const {
  std::string text = ToText();
  // The encoding is chosen for the whole text. One character outside Windows-1252 switches the
  // entire file to UTF-8 with a byte-order mark, which DecodeFileText recognises on the next load.
  std::string bytes =
      IsCp1252Representable(text) ? Utf8ToCp1252(text) : std::string(kUtf8Bom) + text;
  auto local = ToLocalPath(fileName_);
  auto temp = local;
  // The process id keeps two processes that save the same file from sharing a temporary. The
  // temporary sits beside the target, so rename stays within one filesystem.
  temp += ".tmp" + IntToStr(getpid());
  auto fail = [&](const char* what) {
    // errno is saved before unlink can change it, so the message names the error of the call that
    // failed.
    int error = errno;
    unlink(temp.c_str());
    throw EIniFileError(std::string(what) + " \"" + fileName_ + "\". " + std::strerror(error));
  };
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("Cannot create file");
  std::string_view rest(bytes);
  while (!rest.empty()) {
    ssize_t written = write(fd, rest.data(), rest.size());
    if (written < 0) {
      // An interrupted write is retried, and a short write loops on with the bytes still left.
      if (errno == EINTR) continue;
      close(fd);
      fail("Cannot write file");
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  // Syncing before the rename puts the data on disk before the new name replaces the old file.
  if (fsync(fd) != 0 || close(fd) != 0) fail("Cannot write file");
  // rename replaces the target in one step; when it fails, the temporary is unlinked and the
  // original file is untouched.
  if (rename(temp.c_str(), local.c_str()) != 0) fail("Cannot write file");
}

}  // namespace quenlar
