// Lists, due lists and counts over the whole store, each one pass over the records.
#include "storage/native/native_software_records.h"
#include "storage/native/software_database.h"

namespace quenlar {

using namespace native;

// Deleted records are included; names come out in the order of their byte positions.
void TSoftwareDataBase::ComputersGetAll(TStringList& list) {
  list.Clear();
  const auto& computers = tables_[kComputers].data;
  for (std::size_t at = 0; at < computers.size(); at += kComputerSize) {
    list.Add(ComputerName(computers.data() + at));
  }
}

void TSoftwareDataBase::ComputersGetActive(TStringList& list) {
  list.Clear();
  const auto& computers = tables_[kComputers].data;
  for (std::size_t at = 0; at < computers.size(); at += kComputerSize) {
    if (!ComputerDeletedFlag(computers.data() + at)) list.Add(ComputerName(computers.data() + at));
  }
}

void TSoftwareDataBase::TitlesGetActive(TStringList& list) {
  list.Clear();
  const auto& titles = tables_[kTitles].data;
  for (std::size_t at = 0; at < titles.size(); at += kTitleSize) {
    if (!TitleDeletedFlag(titles.data() + at)) list.Add(TitleText(titles.data() + at));
  }
}

// With activeOnly, deleted installations are skipped; an invalid title is logged and skipped,
// while an invalid computer is skipped silently.
void TSoftwareDataBase::InstallsGetList(TStringList& list, bool activeOnly) {
  list.Clear();
  const auto& installs = tables_[kInstalls].data;
  const std::uint8_t* titles = tables_[kTitles].data.data();
  for (std::size_t at = 0; at < installs.size(); at += kInstallSize) {
    const std::uint8_t* record = installs.data() + at;
    if (activeOnly && InstallDeletedFlag(record)) continue;
    const long computer = static_cast<long>(InstallComputer(record));
    const long title = static_cast<long>(InstallTitle(record));
    if (!ValidTitle(title)) {
      Log("Cannot read title at pos:" + std::to_string(title));
      continue;
    }
    if (!ValidComputer(computer)) continue;
    list.Add("Computer:" + ComputerName(ComputerAt(computer)) +
             "  Title:" + TitleText(titles + title));
  }
}

void TSoftwareDataBase::ComputersGetNotContactedSince(TDateTime date, TStringList& list) {
  list.Clear();
  const auto& computers = tables_[kComputers].data;
  for (std::size_t at = 0; at < computers.size(); at += kComputerSize) {
    const std::uint8_t* record = computers.data() + at;
    // Deleted computers are excluded; "contacted" is judged by the last-user date alone, strictly
    // before the given date.
    if (!ComputerDeletedFlag(record) && ComputerDate(record, kLastUserOffset) < date) {
      list.Add(ComputerName(record));
    }
  }
}

// field picks which stored date is tested; a computer is due when that date is strictly earlier
// than now - interval, so with interval 7 and now at day 100, a date of day 92 is due and day 93
// is not.
void TSoftwareDataBase::DueList(TStringList& list, TDueField field, bool filter,
                                bool includeOffline, bool includeOlderPlatforms,
                                bool includeNTPlatform, double interval) {
  list.Clear();
  const TDateTime now = Now();
  // The switch covers every field, so this starting value is only a default.
  std::size_t offset = kLastOnlineOffset;
  switch (field) {
    case TDueField::Online:
      offset = kLastOnlineOffset;
      break;
    case TDueField::Hardware:
      offset = kLastHWOffset;
      break;
    case TDueField::User:
      offset = kLastUserOffset;
      break;
    case TDueField::Software:
      offset = kLastSWOffset;
      // Interval 0 asks for the computers never scanned: now - interval becomes day 1.
      if (interval == 0) interval = now - 1;
      break;
  }
  const TDateTime limit = now - interval;
  const auto& computers = tables_[kComputers].data;
  for (std::size_t at = 0; at < computers.size(); at += kComputerSize) {
    const std::uint8_t* record = computers.data() + at;
    if (ComputerDeletedFlag(record) || !(limit > ComputerDate(record, offset))) continue;
    // Without filter, the offline and platform tests are both skipped; the online list always
    // takes this path.
    if (filter) {
      if (!includeOffline && !ComputerOnlineFlag(record)) continue;
      // Platform values above kPlatformOS2 count as NT; all the others count as older platforms.
      const bool nt = ComputerPlatform(record) > kPlatformOS2;
      if (!((nt && includeNTPlatform) || (!nt && includeOlderPlatforms))) continue;
    }
    // Only the software list carries each computer's major value alongside its name; every other
    // list passes 0.
    list.Add(ComputerName(record), field == TDueField::Software ? ComputerMajor(record) : 0);
  }
}

void TSoftwareDataBase::ComputersGetDueOnlineUpdate(TStringList& list, double interval) {
  // The online list passes filter false, so offline and platform choices play no part.
  DueList(list, TDueField::Online, false, true, true, true, interval);
}

void TSoftwareDataBase::ComputersGetDueHWUpdate(TStringList& list, bool includeOffline,
                                                bool includeOlderPlatforms, bool includeNTPlatform,
                                                double interval) {
  DueList(list, TDueField::Hardware, true, includeOffline, includeOlderPlatforms, includeNTPlatform,
          interval);
}

void TSoftwareDataBase::ComputersGetDueUserUpdate(TStringList& list, bool includeOffline,
                                                  bool includeOlderPlatforms,
                                                  bool includeNTPlatform, double interval) {
  DueList(list, TDueField::User, true, includeOffline, includeOlderPlatforms, includeNTPlatform,
          interval);
}

void TSoftwareDataBase::ComputersGetDueSWUpdate(TStringList& list, bool includeOffline,
                                                bool includeOlderPlatforms, bool includeNTPlatform,
                                                double interval) {
  DueList(list, TDueField::Software, true, includeOffline, includeOlderPlatforms, includeNTPlatform,
          interval);
}

// Each table is counted separately, excluding deleted records; Version is the current format
// constant, not a value read from the files, and Taken is the moment of the count.
TNativeStatistics TSoftwareDataBase::GetStatistics() {
  TNativeStatistics statistics;
  const auto& computers = tables_[kComputers].data;
  for (std::size_t at = 0; at < computers.size(); at += kComputerSize) {
    if (!ComputerDeletedFlag(computers.data() + at)) ++statistics.Computers;
  }
  const auto& titles = tables_[kTitles].data;
  for (std::size_t at = 0; at < titles.size(); at += kTitleSize) {
    if (!TitleDeletedFlag(titles.data() + at)) ++statistics.Titles;
  }
  const auto& installs = tables_[kInstalls].data;
  for (std::size_t at = 0; at < installs.size(); at += kInstallSize) {
    if (!InstallDeletedFlag(installs.data() + at)) ++statistics.Installs;
  }
  statistics.Version = kFormatVersion;
  statistics.Taken = Now();
  return statistics;
}

}  // namespace quenlar
