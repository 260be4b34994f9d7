// Opening the native store: which set of files to trust, undoing an interrupted save (the
// writer) or reading around one (a reader), and reporting damaged records.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "storage/native/native_software_records.h"
#include "storage/native/software_database.h"

namespace quenlar {

using namespace native;

namespace {

constexpr std::array<std::size_t, 3> kRecordSizes = {kComputerSize, kTitleSize, kInstallSize};
constexpr const char* kBackupExtension = "~";
// A reader whose files change under it tries again this often before it gives up.
constexpr int kReadAttempts = 3;
// Damaged records reported one by one per table; a file full of garbage must not flood the log.
constexpr std::size_t kMaxDamageReports = 100;

bool AllOf(const std::array<bool, 3>& presence) {
  return std::all_of(presence.begin(), presence.end(), [](bool exists) { return exists; });
}

bool NoneOf(const std::array<bool, 3>& presence) {
  return std::none_of(presence.begin(), presence.end(), [](bool exists) { return exists; });
}

std::size_t FirstMissing(const std::array<bool, 3>& presence) {
  return static_cast<std::size_t>(std::find(presence.begin(), presence.end(), false) -
                                  presence.begin());
}

std::string MissingText(const std::string& name) {
  return name + " : " + std::strerror(ENOENT);
}

}  // namespace

bool TSoftwareDataBase::Load(const std::string& path, std::string& error) {
  return LoadAs(path, false, error);
}

bool TSoftwareDataBase::LoadReadOnly(const std::string& path, std::string& error) {
  return LoadAs(path, true, error);
}

bool TSoftwareDataBase::LoadAs(const std::string& path, bool readOnly, std::string& error) {
  readOnly_ = readOnly;
  loaded_ = false;
  backupsHoldTheSet_ = false;
  try {
    SetFileNames(path);
    TTables tables;
    if (!(readOnly ? LoadForReading(tables, error) : LoadForWriting(tables, error))) {
      Log("Cannot load DB : " + error);
      return false;
    }
    TakeTables(std::move(tables));
    ReportDamagedRecords();
    loaded_ = true;
    Log("DB loaded OK");
    return true;
  } catch (const std::exception& e) {
    error = "Cannot load DB : " + std::string(e.what());
  } catch (...) {
    error = "Cannot load DB : unknown error";
  }
  try {
    Log(error);
  } catch (...) {
  }
  return false;
}

bool TSoftwareDataBase::LoadForWriting(TTables& tables, std::string& error) {
  TJournalState journal;
  TPresence main{};
  if (!ReadJournal(journal, error) || !Presence("", main, error)) return false;
  if (journal.present) {
    bool completed = false;
    if (!CheckSaveCompleted(journal, main, tables, completed, error)) return false;
    if (completed) {
      Log("The last save completed; only its journal was left");
      std::string ignored;
      RemoveJournal(ignored);  // it is recognised again next time
      return true;
    }
    TPresence backups{};
    if (!Presence(kBackupExtension, backups, error)) return false;
    if (!NoneOf(main) || !NoneOf(backups)) {
      return RestoreFromBackups(journalFileName_ + " : the last save was interrupted", tables,
                                error);
    }
    // All that is left of a store is its journal, which guards nothing any more; the store is
    // created anew below, and its first save needs the journal gone.
    if (!RemoveJournal(error)) return false;
  }
  if (AllOf(main)) {
    // Without a journal the files are one complete set whatever their stamps say.
    switch (ReadSet("", tables, error)) {
      case TReadResult::Read:
        return true;
      case TReadResult::Failed:
      case TReadResult::Damaged:
        return false;
      case TReadResult::ImpossibleHeader: {
        const std::string why = error;
        return RestoreFromBackups(why, tables, error);
      }
    }
  }
  TPresence backups{};
  if (!Presence(kBackupExtension, backups, error)) return false;
  const std::string missing = MissingText(fileNames_[FirstMissing(main)]);
  if (AllOf(backups)) return RestoreFromBackups(missing, tables, error);
  if (!NoneOf(main)) {
    // Creating a store here would bury the files that are left.
    error = missing + "; the other DB files are there and the backups are not complete, so " +
            "nothing was changed";
    return false;
  }
  Log("Cannot restore DB from extention \"~\" : " + std::string(std::strerror(ENOENT)));
  if (!CreateStore(path_, error)) return false;
  return ReadSet("", tables, error) == TReadResult::Read;
}

bool TSoftwareDataBase::LoadForReading(TTables& tables, std::string& error) {
  std::optional<std::array<std::uint64_t, 3>> previousStamps;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    TJournalState before;
    TJournalState after;
    TTables read;
    std::string readError;
    if (!ReadJournal(before, error)) return false;
    const bool ok = ReadOnlyAttempt(before, read, readError);
    if (!ReadJournal(after, error)) return false;
    // A save moved on while the files were read: what was read may belong to two sets.
    if (before.present != after.present || before.text != after.text) continue;
    if (!ok) {
      error = readError;
      return false;
    }
    std::array<std::uint64_t, 3> stamps{};
    for (int i = 0; i < 3; ++i) stamps[i] = JournalEntryOf(read[i].header, 0).stampBits;
    // The files of one save carry one stamp. Different stamps come from the Windows product,
    // which stamped each file as it wrote it, or from a whole save that happened between the
    // reads; read again, and a set that stays the same is taken as it is.
    if (std::all_of(stamps.begin(), stamps.end(),
                    [&](std::uint64_t stamp) { return stamp == stamps[0]; }) ||
        stamps == previousStamps) {
      tables = std::move(read);
      return true;
    }
    previousStamps = stamps;
  }
  error = fileNames_[kComputers] + " : the DB files kept changing while they were read";
  return false;
}

bool TSoftwareDataBase::ReadOnlyAttempt(const TJournalState& journal, TTables& tables,
                                        std::string& error) {
  TPresence main{};
  if (!Presence("", main, error)) return false;
  if (journal.present) {
    bool completed = false;
    if (!CheckSaveCompleted(journal, main, tables, completed, error)) return false;
    if (completed) return true;
    return ReadBackupsInstead(journalFileName_ + " : a save is in progress or was interrupted",
                              tables, error);
  }
  if (AllOf(main)) return ReadSet("", tables, error) == TReadResult::Read;
  TPresence backups{};
  if (!Presence(kBackupExtension, backups, error)) return false;
  const std::string missing = MissingText(fileNames_[FirstMissing(main)]);
  if (AllOf(backups)) return ReadBackupsInstead(missing, tables, error);
  error = missing;
  return false;
}

bool TSoftwareDataBase::ReadJournal(TJournalState& journal, std::string& error) {
  journal = TJournalState{};
  bool exists = false;
  std::string reason;
  if (!files_->Exists(journalFileName_, exists, reason)) {
    error = journalFileName_ + " : " + reason;
    return false;
  }
  if (!exists) return true;
  std::vector<std::uint8_t> bytes;
  if (!files_->ReadFile(journalFileName_, bytes, reason)) {
    // Removed in between: the save it marked has just finished.
    std::string ignored;
    if (files_->Exists(journalFileName_, exists, ignored) && !exists) return true;
    error = journalFileName_ + " : " + reason;
    return false;
  }
  journal.present = true;
  journal.text.assign(bytes.begin(), bytes.end());
  journal.entries = ParseJournal(journal.text);
  return true;
}

TSoftwareDataBase::TReadResult TSoftwareDataBase::ReadSet(const std::string& extension,
                                                          TTables& tables, std::string& error) {
  for (int i = 0; i < 3; ++i) {
    const std::string name = fileNames_[i] + extension;
    std::vector<std::uint8_t> bytes;
    std::string reason;
    if (!files_->ReadFile(name, bytes, reason)) {
      error = name + " : " + reason;
      return TReadResult::Failed;
    }
    if (!SplitDataFile(bytes, kRecordSizes[i], tables[i].header, tables[i].data, reason)) {
      error = name + " : " + reason;
      return TReadResult::Damaged;
    }
    reason = HeaderProblem(tables[i].header);
    if (!reason.empty()) {
      error = name + " : " + reason;
      return TReadResult::ImpossibleHeader;
    }
  }
  return TReadResult::Read;
}

// Whether the files are those the journal's save wrote (it completed, and only the removal of
// the journal was lost); false, with `error`, when a file cannot be read at all.
bool TSoftwareDataBase::CheckSaveCompleted(const TJournalState& journal, const TPresence& main,
                                           TTables& tables, bool& completed, std::string& error) {
  completed = false;
  if (!AllOf(main) || !journal.entries) return true;
  switch (ReadSet("", tables, error)) {
    case TReadResult::Failed:
      return false;
    case TReadResult::Damaged:
    case TReadResult::ImpossibleHeader:
      return true;  // no save writes such a file
    case TReadResult::Read:
      break;
  }
  for (int i = 0; i < 3; ++i) {
    const TJournalEntry entry =
        JournalEntryOf(tables[i].header, kHeaderSize + tables[i].data.size());
    if (entry != (*journal.entries)[i]) return true;
  }
  completed = true;
  return true;
}

bool TSoftwareDataBase::ReadBackups(const std::string& why, TTables& tables, std::string& error) {
  TPresence backups{};
  std::string reason;
  if (Presence(kBackupExtension, backups, reason)) {
    if (!AllOf(backups)) {
      reason = MissingText(fileNames_[FirstMissing(backups)] + kBackupExtension);
    } else if (ReadSet(kBackupExtension, tables, reason) == TReadResult::Read) {
      return true;
    }
  }
  error = why + "; the backups cannot be used: " + reason;
  return false;
}

bool TSoftwareDataBase::ReadBackupsInstead(const std::string& why, TTables& tables,
                                           std::string& error) {
  if (!ReadBackups(why, tables, error)) return false;
  Notice(why + ": the DB is read from the backups \"~\"");
  return true;
}

bool TSoftwareDataBase::RestoreFromBackups(const std::string& why, TTables& tables,
                                           std::string& error) {
  if (!ReadBackups(why, tables, error)) return false;
  Notice(why + ": the DB is restored from the backups \"~\"");
  std::string restoreError;
  if (!Restore(kBackupExtension, restoreError)) {
    // The data comes from the backups all the same; the next save must not back the files up
    // over them.
    backupsHoldTheSet_ = true;
  }
  return true;
}

void TSoftwareDataBase::TakeTables(TTables&& tables) {
  tables_ = std::move(tables);
  RebuildIndexes();
}

void TSoftwareDataBase::RebuildIndexes() {
  const auto& computers = tables_[kComputers].data;
  const auto& titles = tables_[kTitles].data;
  const auto& installs = tables_[kInstalls].data;
  computerIndex_.clear();
  titleIndex_.clear();
  const std::size_t computerCount = computers.size() / kComputerSize;
  const std::size_t titleCount = titles.size() / kTitleSize;
  computerIndex_.reserve(computerCount);
  titleIndex_.reserve(titleCount);
  for (std::size_t i = 0; i < computerCount; ++i) {
    computerIndex_.emplace(
        StoredKey(computers.data() + i * kComputerSize + kNameOffset, kShortTextChars),
        static_cast<long>(i * kComputerSize));
  }
  titleKeys_.assign(titleCount, {});
  for (std::size_t i = 0; i < titleCount; ++i) {
    titleKeys_[i] = StoredKey(titles.data() + i * kTitleSize + kTitleTextOffset, kTitleChars);
    titleIndex_.emplace(titleKeys_[i], static_cast<long>(i * kTitleSize));
  }
  installsOf_.assign(computerCount, {});
  for (std::size_t at = 0; at < installs.size(); at += kInstallSize) {
    const long computer = static_cast<long>(InstallComputer(installs.data() + at));
    if (ValidComputer(computer)) {
      installsOf_[static_cast<std::size_t>(computer) / kComputerSize].push_back(
          static_cast<std::uint32_t>(at));
    }
  }
}

void TSoftwareDataBase::ReportDamagedRecords() {
  struct TCounter {
    const char* kind;
    std::size_t count = 0;
  };
  auto report = [this](TCounter& counter, std::size_t position, const std::string& damage,
                       const std::string& computer) {
    if (++counter.count > kMaxDamageReports) return;
    Notice(std::string("Damaged ") + counter.kind + " record at position " +
               std::to_string(position) + ": " + damage,
           computer);
  };
  auto summarise = [this](const TCounter& counter) {
    if (counter.count <= kMaxDamageReports) return;
    Notice(std::to_string(counter.count - kMaxDamageReports) + " further damaged " + counter.kind +
           " records are not listed");
  };

  TCounter computers{"computer"};
  const auto& computerData = tables_[kComputers].data;
  for (std::size_t at = 0; at < computerData.size(); at += kComputerSize) {
    const std::uint8_t* record = computerData.data() + at;
    const std::string damage = ComputerRecordDamage(record);
    if (damage.empty()) continue;
    // The name is only worth showing when its own field is sound.
    report(computers, at, damage,
           record[kNameOffset] <= kShortTextChars ? ComputerName(record) : std::string());
  }
  summarise(computers);

  TCounter titles{"title"};
  const auto& titleData = tables_[kTitles].data;
  for (std::size_t at = 0; at < titleData.size(); at += kTitleSize) {
    const std::string damage = TitleRecordDamage(titleData.data() + at);
    if (!damage.empty()) report(titles, at, damage, "");
  }
  summarise(titles);

  TCounter installs{"installation"};
  const auto& installData = tables_[kInstalls].data;
  for (std::size_t at = 0; at < installData.size(); at += kInstallSize) {
    const std::uint8_t* record = installData.data() + at;
    const long computer = static_cast<long>(InstallComputer(record));
    const long title = static_cast<long>(InstallTitle(record));
    if (!ValidComputer(computer)) {
      report(installs, at,
             "it refers to no computer record (position " + std::to_string(computer) + ")", "");
    } else if (!ValidTitle(title)) {
      report(installs, at, "it refers to no title record (position " + std::to_string(title) + ")",
             ComputerNameAt(computer));
    }
  }
  summarise(installs);
}

}  // namespace quenlar
