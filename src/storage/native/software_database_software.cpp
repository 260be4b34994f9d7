// Software titles and the installations of each computer.
#include <unordered_map>

#include "storage/native/native_software_records.h"
#include "storage/native/software_database.h"

namespace quenlar {

using namespace native;

// Returns the byte offset of the title's record in the titles table, or -1 on failure. A known
// title is reused and revived. A new one is appended at the end, with its key stored in titleKeys_
// at offset / kTitleSize and in titleIndex_ under that offset.
long TSoftwareDataBase::TitleFindOrAdd(const std::string& title, std::string& error) {
  const std::string key = MatchKey(title, kTitleChars);
  std::vector<std::uint8_t>& titles = tables_[kTitles].data;
  auto found = titleIndex_.find(key);
  if (found != titleIndex_.end()) {
    // Finding a title again clears its deleted byte, so a title in use never stays marked deleted.
    titles[static_cast<std::size_t>(found->second) + kTitleDeletedOffset] = 0;
    return found->second;
  }
  // The new record starts at the current end: with 3 records already stored, position is 3 *
  // kTitleSize and its key becomes titleKeys_[3].
  const long position = static_cast<long>(titles.size());
  try {
    // Install records hold the title offset as a 32-bit value, so the table may not grow past
    // UINT32_MAX bytes.
    if (titles.size() + kTitleSize > UINT32_MAX) throw std::bad_alloc();
    titleKeys_.push_back(key);
    titles.resize(titles.size() + kTitleSize);
    InitTitleRecord(titles.data() + position, title, DayNumber(Now()));
    titleIndex_.emplace(key, position);
  } catch (const std::exception&) {
    // The key was absent before this call, so erasing it cannot remove an older entry; the two
    // resizes undo whichever of the push and the growth happened.
    titleIndex_.erase(key);
    titles.resize(static_cast<std::size_t>(position));
    titleKeys_.resize(titles.size() / kTitleSize);
    error = "Could not add title at position : " + std::to_string(position);
    Log(error);
    return -1;
  }
  return position;
}

// Returns false only when the computer is unknown. A title that cannot be added or stored is
// logged and skipped, and the call still returns true.
bool TSoftwareDataBase::ComputerUpdateInstalls(const std::string& name, const TStringList& titles,
                                               std::string& error) {
  const long computer = ComputerFind(name);
  if (computer < 0) {
    error = "NativeDB : Cannot find record for " + name;
    Log(error);
    return false;
  }
  const TDateTime now = Now();
  const std::uint16_t today = DayNumber(now);
  SetComputerDate(ComputerAt(computer), kLastSWOffset, now);

  // The new list by title key, each title once; blank lines name no title.
  struct TWanted {
    // Position in `titles` of the first line with this key; later duplicates keep it.
    std::size_t index;
    // Set when an existing install already covers the title, so no new install is added for it.
    bool present = false;
  };
  std::unordered_map<std::string, TWanted> wanted;
  wanted.reserve(titles.Count());
  std::vector<std::string> order;
  order.reserve(titles.Count());
  for (std::size_t i = 0; i < titles.Count(); ++i) {
    std::string key = MatchKey(titles[i], kTitleChars);
    if (key.empty()) continue;
    // `order` keeps first-seen order, so new installs are appended in list order rather than the
    // map's unspecified order.
    if (wanted.emplace(key, TWanted{i}).second) order.push_back(std::move(key));
  }

  std::vector<std::uint32_t>& mine =
      installsOf_[static_cast<std::size_t>(computer) / kComputerSize];
  std::uint8_t* installs = tables_[kInstalls].data.data();
  for (std::uint32_t install : mine) {
    std::uint8_t* record = installs + install;
    const long title = static_cast<long>(InstallTitle(record));
    // Installs whose title is not valid are left as they are, neither revived nor deleted.
    if (!ValidTitle(title)) continue;
    auto found = wanted.find(titleKeys_[static_cast<std::size_t>(title) / kTitleSize]);
    // Only the first install of a wanted title is revived; a second install of the same title is
    // marked deleted.
    if (found != wanted.end() && !found->second.present) {
      found->second.present = true;
      record[kInstallDeletedOffset] = 0;
    } else {
      MarkInstallDeleted(record, today);
    }
  }

  std::vector<std::uint8_t>& data = tables_[kInstalls].data;
  for (const std::string& key : order) {
    const TWanted& entry = wanted[key];
    if (entry.present) continue;
    std::string titleError;
    // Passes the line as given, not its key, so a new title record keeps the original spelling.
    const long title = TitleFindOrAdd(titles[entry.index], titleError);
    if (title < 0) continue;  // logged; the other titles are still stored
    const std::size_t at = data.size();
    try {
      if (at + kInstallSize > UINT32_MAX) throw std::bad_alloc();
      // Reserving first means the push_back below cannot throw after the record exists, so a
      // record is never left without its entry in `mine`.
      mine.reserve(mine.size() + 1);
      data.resize(at + kInstallSize);
    } catch (const std::exception&) {
      Log("Could not add installation of " + titles[entry.index] + " for " + name);
      continue;
    }
    InitInstallRecord(data.data() + at, static_cast<std::uint32_t>(computer),
                      static_cast<std::uint32_t>(title), today);
    mine.push_back(static_cast<std::uint32_t>(at));
  }
  return true;
}

}  // namespace quenlar
