/*
 * Writes and reads the journal text: a fixed first line, then a kind line. A save's journal then
 * has one line per data file, in computers, titles, installations order, giving the file's name,
 * decimal size and hex stamp bits, each line ended by a line break. ParseJournal accepts only
 * exactly the shape SaveJournalText produces, so anything else, a restore journal included, gives
 * nothing.
 */
#include "storage/native/native_journal.h"

#include <charconv>
#include <vector>

#include "util/byte_order.h"

namespace quenlar::native {

namespace {

constexpr std::string_view kFirstLine = "Quenlar native store journal";
constexpr std::array<std::string_view, 3> kNames = {"cmp", "ttl", "ist"};

// Empty parts are kept: "a\nb\n" splits into "a", "b" and "", which is how the text's final line
// break shows up.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The whole text must be digits of `base`: a sign, blanks, a 0x prefix, trailing characters or a
// value over 64 bits all fail.
bool ParseNumber(std::string_view text, int base, std::uint64_t& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

std::string Hex(std::uint64_t value) {
  char text[17];
  char* end = std::to_chars(text, text + sizeof text, value, 16).ptr;
  return std::string(text, end);
}

}  // namespace

// The stamp is taken as its raw 64-bit pattern, so entries compare bit for bit, even when the
// stamp is NaN.
TJournalEntry JournalEntryOf(const THeaderBytes& header, std::uint64_t fileSize) {
  return {fileSize, GetLE<std::uint64_t>(header.data() + kHeaderLastSavedOffset)};
}

std::string SaveJournalText(const TSaveEntries& entries) {
  std::string text = std::string(kFirstLine) + "\nsave\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text += std::string(kNames[i]) + " " + std::to_string(entries[i].size) + " " +
            Hex(entries[i].stampBits) + "\n";
  }
  return text;
}

std::string RestoreJournalText() {
  return std::string(kFirstLine) + "\nrestore ~\n";
}

std::optional<TSaveEntries> ParseJournal(std::string_view text) {
  const std::vector<std::string_view> lines = Split(text, '\n');
  // First line, kind, three entries, and the empty rest after the last line break.
  if (lines.size() != 6 || lines[0] != kFirstLine || lines[1] != "save" || !lines[5].empty()) {
    return std::nullopt;
  }
  TSaveEntries entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Fields are split on single spaces, so a doubled blank makes an empty field and the line
    // fails.
    const std::vector<std::string_view> fields = Split(lines[i + 2], ' ');
    if (fields.size() != 3 || fields[0] != kNames[i] ||
        !ParseNumber(fields[1], 10, entries[i].size) ||
        !ParseNumber(fields[2], 16, entries[i].stampBits)) {
      return std::nullopt;
    }
  }
  return entries;
}

}  // namespace quenlar::native
