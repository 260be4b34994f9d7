#pragma once
// The journal of the native store: a small text file beside the three data files that exists
// exactly while they are being replaced. A save writes it once its backups ("~") are complete
// and removes it after the last file; a restore from "~" writes it before the first copy. So
// whoever finds it knows the data files may be a mix of two sets, and that the backups hold a
// complete one. A save's journal names the size and last-save stamp each new file will have,
// so that a save that completed and lost only the removal is recognised as complete.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/native/native_header.h"

namespace quenlar::native {

inline constexpr const char* kJournalExtension = ".jnl";

// One data file as a save leaves it: its whole size and the raw bits of its last-save stamp.
struct TJournalEntry {
  std::uint64_t size = 0;
  std::uint64_t stampBits = 0;
  bool operator==(const TJournalEntry&) const = default;
};

// Computers, titles, installations.
using TSaveEntries = std::array<TJournalEntry, 3>;

TJournalEntry JournalEntryOf(const THeaderBytes& header, std::uint64_t fileSize);

// The journal of a save that leaves the three files as `entries`.
std::string SaveJournalText(const TSaveEntries& entries);
// The journal of a restore from "~": the files are copies of the backups once it is done.
std::string RestoreJournalText();

// The entries of a save's journal; nothing for a restore's journal or for text that is no
// journal of ours (either way the data files must not be trusted).
std::optional<TSaveEntries> ParseJournal(std::string_view text);

}  // namespace quenlar::native
