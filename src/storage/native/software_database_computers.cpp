// Finding, adding and updating computer records.
#include <cstring>
#include <new>

#include "storage/native/native_software_records.h"
#include "storage/native/software_database.h"

namespace quenlar {

using namespace native;

// A computer position is valid only when it is non-negative, a whole multiple of kComputerSize,
// and the full record fits inside the table's bytes; with three records stored, positions 0,
// kComputerSize and 2*kComputerSize pass, while 3*kComputerSize fails because it plus one record
// runs past the end.
bool TSoftwareDataBase::ValidComputer(long position) const {
  return position >= 0 && static_cast<std::size_t>(position) % kComputerSize == 0 &&
         static_cast<std::size_t>(position) + kComputerSize <= tables_[kComputers].data.size();
}

// Same test as ValidComputer, applied to the titles table with kTitleSize.
bool TSoftwareDataBase::ValidTitle(long position) const {
  return position >= 0 && static_cast<std::size_t>(position) % kTitleSize == 0 &&
         static_cast<std::size_t>(position) + kTitleSize <= tables_[kTitles].data.size();
}

// The lookup key comes from MatchKey limited to kShortTextChars, and the index value is the
// record's byte offset in the computers table; -1 means no record carries that key.
long TSoftwareDataBase::ComputerFind(const std::string& name) const {
  auto found = computerIndex_.find(MatchKey(name, kShortTextChars));
  return found == computerIndex_.end() ? -1 : found->second;
}

long TSoftwareDataBase::ComputerAddRecord(const std::string& name, std::string& error) {
  // Adds are serialised by addLock_, which covers the lookup as well, so two adds of the same name
  // cannot both append a record.
  std::lock_guard<std::mutex> guard(addLock_);
  long position = ComputerFind(name);
  // A name already present is never appended twice: its record is reused and its deleted flag
  // cleared, so re-adding a deleted computer revives it; its installations keep whatever deleted
  // marks they had.
  if (position >= 0) {
    ComputerAt(position)[kDeletedOffset] = 0;
    return position;
  }
  std::vector<std::uint8_t>& computers = tables_[kComputers].data;
  // The new record goes at the end, so its position is the table's old byte size.
  position = static_cast<long>(computers.size());
  try {
    // Installation records hold computer positions in 32 bits.
    if (computers.size() + kComputerSize > UINT32_MAX) throw std::bad_alloc();
    // installsOf_ holds one entry per computer record, indexed by position / kComputerSize; it
    // grows before the table so the catch block can shrink both back to matching sizes.
    installsOf_.emplace_back();
    computers.resize(computers.size() + kComputerSize);
    // The record is initialised in place with the name and today's day number.
    InitComputerRecord(computers.data() + position, name, DayNumber(Now()));
    // The key is built from the stored name bytes rather than the argument, so the index matches
    // what RebuildIndexes would build from the same record.
    computerIndex_.emplace(StoredKey(ComputerAt(position) + kNameOffset, kShortTextChars),
                           position);
  } catch (const std::exception&) {
    // Rollback: drop any key added for this name, cut the table back to its old size and trim
    // installsOf_ to the restored record count, leaving the store as it was before the call.
    computerIndex_.erase(MatchKey(name, kShortTextChars));
    computers.resize(static_cast<std::size_t>(position));
    installsOf_.resize(computers.size() / kComputerSize);
    error = "Could not add record at position : " + std::to_string(position);
    Log(error);
    return -1;
  }
  return position;
}

bool TSoftwareDataBase::ComputerReadRecord(long position, TComputerRecord& record) const {
  if (!ValidComputer(position)) return false;
  // The whole fixed-size record is copied out as raw bytes; nothing is decoded here.
  std::memcpy(record.data(), ComputerAt(position), kComputerSize);
  return true;
}

bool TSoftwareDataBase::ComputerWriteRecord(long position, const TComputerRecord& record) {
  if (!ValidComputer(position)) return false;
  std::uint8_t* at = ComputerAt(position);
  // Both keys are taken before the copy, because once the new bytes are written the old name is
  // gone from the record.
  const std::string oldKey = StoredKey(at + kNameOffset, kShortTextChars);
  const std::string newKey = StoredKey(record.data() + kNameOffset, kShortTextChars);
  std::memcpy(at, record.data(), kComputerSize);
  if (oldKey != newKey) {
    // A renamed record: the old name now finds the first other record carrying it, if any.
    auto found = computerIndex_.find(oldKey);
    // Only an index entry pointing at this record is removed; if the old name belongs to some
    // other record first, that entry stays.
    if (found != computerIndex_.end() && found->second == position) {
      computerIndex_.erase(found);
      const auto& computers = tables_[kComputers].data;
      // The scan runs from offset 0, so the old name passes to the lowest-placed record still
      // carrying it; this record cannot match because it now holds the new name.
      for (std::size_t other = 0; other < computers.size(); other += kComputerSize) {
        if (StoredKey(computers.data() + other + kNameOffset, kShortTextChars) == oldKey) {
          computerIndex_.emplace(oldKey, static_cast<long>(other));
          break;
        }
      }
    }
    auto existing = computerIndex_.find(newKey);
    // The index keeps the lowest position for a name: with the name already indexed at
    // 2*kComputerSize and this record at kComputerSize, the entry moves here; if it is indexed at
    // 0, it stays.
    if (existing == computerIndex_.end() || existing->second > position) {
      computerIndex_[newKey] = position;
    }
  }
  return true;
}

bool TSoftwareDataBase::ComputerUpdateHWUserInfo(const TMachineInfoRec_QS2& record, bool online,
                                                 std::string& error) {
  const std::string& name = record.ComputerName;
  long position = ComputerFind(name);
  if (position < 0) {
    std::string addError;
    // A missing computer is added first; the add's own error text is discarded and replaced by the
    // message below.
    position = ComputerAddRecord(name, addError);
    if (position < 0) {
      error = "Tried to update a non existant record : " + name;
      Log(error);
      return false;
    }
  }
  // The update works on a copy and stores it through ComputerWriteRecord, so the name index is
  // adjusted if the new bytes change the name.
  TComputerRecord bytes;
  if (!ComputerReadRecord(position, bytes)) {
    error = "ComputerReadRecord failed cannot update " + name;
    Log(error);
    return false;
  }
  const TDateTime now = Now();
  std::uint8_t* at = bytes.data();
  // The online flag is always written, but the last-online date and the revival from deleted
  // happen only when online; going offline keeps the old last-online date.
  at[kOnlineOffset] = online ? 1 : 0;
  if (online) {
    SetComputerDate(at, kLastOnlineOffset, now);
    at[kDeletedOffset] = 0;
  }
  ApplyUserBlock(at, EncodeUserBlock(record));
  // The user and hardware dates are stamped with the same instant taken once above.
  SetComputerDate(at, kLastUserOffset, now);
  EncodeHardware(record, at);
  SetComputerDate(at, kLastHWOffset, now);
  if (!ComputerWriteRecord(position, bytes)) {
    error = "ComputerWriteRecord failed cannot update " + name + " : no record at position " +
            std::to_string(position);
    Log(error);
    return false;
  }
  return true;
}

long TSoftwareDataBase::ComputerUpdateUserInfo(const std::string& name,
                                               const TMachineInfoRec_QS2& record,
                                               std::string& error) {
  // Unlike ComputerUpdateHWUserInfo, a missing computer is not added here; the result is the
  // record's position, or -1 on any failure.
  const long position = ComputerFind(name);
  if (position < 0) {
    error = "Tried to update a non existant record : " + name;
    Log(error);
    return -1;
  }
  TComputerRecord bytes;
  if (!ComputerReadRecord(position, bytes)) {
    error = "ComputerReadRecord failed cannot update " + name;
    Log(error);
    return -1;
  }
  ApplyUserBlock(bytes.data(), EncodeUserBlock(record));
  SetComputerDate(bytes.data(), kLastUserOffset, Now());
  if (!ComputerWriteRecord(position, bytes)) {
    error = "ComputerWriteRecord failed cannot update " + name + " : no record at position " +
            std::to_string(position);
    Log(error);
    return -1;
  }
  return position;
}

bool TSoftwareDataBase::ComputerUpdateOnlineStatus(const std::string& name, bool online,
                                                   bool addIfMissing, std::string& error) {
  long position = ComputerFind(name);
  if (position < 0) {
    // A missing computer with addIfMissing false counts as success, since there is nothing to
    // update.
    if (!addIfMissing) return true;
    position = ComputerAddRecord(name, error);
    if (position < 0) return false;
  }
  return ComputerUpdateOnlineStatusAt(position, online, error);
}

bool TSoftwareDataBase::ComputerUpdateOnlineStatusAt(long position, bool online,
                                                     std::string& error) {
  if (!ValidComputer(position)) {
    error = "ComputerReadRecord failed cannot read record (" + std::to_string(position) + ") ";
    Log(error);
    return false;
  }
  // The record is changed in place, with no copy, because neither the name nor the index is
  // touched.
  std::uint8_t* at = ComputerAt(position);
  at[kOnlineOffset] = online ? 1 : 0;
  if (online) SetComputerDate(at, kLastOnlineOffset, Now());
  return true;
}

void TSoftwareDataBase::MarkInstallsDeleted(long computerPosition, std::uint16_t today) {
  std::uint8_t* installs = tables_[kInstalls].data.data();
  for (std::uint32_t install :
       installsOf_[static_cast<std::size_t>(computerPosition) / kComputerSize]) {
    // Installations whose title position is invalid are left unmarked.
    if (ValidTitle(static_cast<long>(InstallTitle(installs + install)))) {
      MarkInstallDeleted(installs + install, today);
    }
  }
}

bool TSoftwareDataBase::ComputerMarkInactive(const std::string& name, std::string& error) {
  const long position = ComputerFind(name);
  if (position < 0) {
    error = "No record exists for computer : " + name;
    Log(error);
    return false;
  }
  std::uint8_t* at = ComputerAt(position);
  // A computer already deleted is refused, and this error is returned without being logged.
  if (ComputerDeletedFlag(at)) {
    error = "Computer already deleted";
    return false;
  }
  const std::uint16_t today = DayNumber(Now());
  // The installations and the computer itself are marked with the same day number.
  MarkInstallsDeleted(position, today);
  at[kDeletedOffset] = 1;
  // The deletion day is stored as a 16-bit little-endian value.
  PutLE<std::uint16_t>(at + kDeletedDayOffset, today);
  return true;
}

bool TSoftwareDataBase::ComputerGetRecord(const std::string& name, TMachineInfoRec_QS2& record,
                                          TStringList& installed, TStringList& removed,
                                          std::string& error) {
  // Both lists are cleared first, so after any failure they are left empty.
  installed.Clear();
  removed.Clear();
  const long position = ComputerFind(name);
  if (position < 0) {
    error = "Record for does not exist for computer : " + name;
    Log(error);
    return false;
  }
  try {
    // RecordToMachineInfo reports a bad position by throwing, which is turned into an error
    // message here.
    RecordToMachineInfo(position, record);
  } catch (const ENativeStoreError& e) {
    error = "Could not retrieve record for computer : " + name +
            " at position : " + std::to_string(position) + " : " + e.Message();
    Log(error);
    return false;
  }
  const std::uint8_t* installs = tables_[kInstalls].data.data();
  const std::uint8_t* titles = tables_[kTitles].data.data();
  // Each installation goes into removed or installed according to its deleted flag; one with an
  // invalid title is logged and skipped.
  for (std::uint32_t install : installsOf_[static_cast<std::size_t>(position) / kComputerSize]) {
    const long title = static_cast<long>(InstallTitle(installs + install));
    if (!ValidTitle(title)) {
      Log("Cannot read title at pos:" + std::to_string(title));
      continue;
    }
    (InstallDeletedFlag(installs + install) ? removed : installed).Add(TitleText(titles + title));
  }
  return true;
}

std::size_t TSoftwareDataBase::ComputerRecordCount() const {
  // Integer division, so a trailing partial record is not counted.
  return tables_[kComputers].data.size() / kComputerSize;
}

long TSoftwareDataBase::ComputerPosition(std::size_t index) const {
  // The inverse of ComputerRecordCount's numbering: index 2 maps to position 2*kComputerSize.
  return static_cast<long>(index * kComputerSize);
}

bool TSoftwareDataBase::ComputerDeleted(long position) const {
  // An invalid position reads as deleted, so callers walking positions skip it just as they skip
  // deleted records.
  return !ValidComputer(position) || ComputerDeletedFlag(ComputerAt(position));
}

std::string TSoftwareDataBase::ComputerNameAt(long position) const {
  // An invalid position yields an empty name rather than an error.
  return ValidComputer(position) ? ComputerName(ComputerAt(position)) : std::string();
}

void TSoftwareDataBase::RecordToMachineInfo(long position, TMachineInfoRec_QS2& record) const {
  if (!ValidComputer(position)) {
    throw ENativeStoreError("No computer record at position " + std::to_string(position));
  }
  // DecodeComputerRecord receives the position together with the record bytes.
  DecodeComputerRecord(ComputerAt(position), position, record);
}

}  // namespace quenlar
