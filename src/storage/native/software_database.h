#pragma once
// The probe's own inventory store: three binary files of fixed-size records (computers, software
// titles, installations) plus a text log, held in memory while open and written back whole.
// The record formats and the save protocol are described in docs/native_store.md.
//
// Positions are byte offsets into the data part of a file (after its header); they are the
// identity of a record. Beside the buffers the store keeps indexes (computer name, title, the
// installations of each computer) so that storing a computer costs time in proportion to that
// computer's data. Use from one thread at a time; only adding a computer record is locked.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "inventory/machine_info.h"
#include "logging/log_event.h"
#include "storage/native/native_computer_record.h"
#include "storage/native/native_header.h"
#include "storage/native/native_journal.h"
#include "storage/native/native_store_files.h"
#include "util/date_time.h"
#include "util/string_list.h"

namespace quenlar {

struct TNativeStatistics {
  std::int64_t Computers = 0, Titles = 0, Installs = 0;
  std::int32_t Version = 2;
  TDateTime Taken = 0;
};

class TSoftwareDataBase {
 public:
  using TComputerRecord = std::array<std::uint8_t, native::kComputerSize>;

  TSoftwareDataBase();  // real files
  explicit TSoftwareDataBase(std::shared_ptr<TNativeStoreFiles> files);
  // Writes the log lines to the ".log" file once more (not after LoadReadOnly); never throws.
  ~TSoftwareDataBase();
  TSoftwareDataBase(const TSoftwareDataBase&) = delete;
  TSoftwareDataBase& operator=(const TSoftwareDataBase&) = delete;

  // Opens the store named by `path` (the ".cmp" file; the other names follow by extension) for
  // the one program that changes it. A save that was interrupted (its journal is there) is
  // undone from the "~" backups; a set whose header holds an impossible value, or of which some
  // files are missing, is replaced by the backups when they are a complete good set, and
  // otherwise the load fails and nothing is written. Only a store none of whose three files
  // exists is created (importing a ".DAT" of the previous generation). Never raises.
  bool Load(const std::string& path, std::string& error);
  // Opens the store for reading only, as the console does while the probe may be saving it: it
  // writes nothing, now or later (not even the ".log" file), and reads the "~" backups where
  // Load would restore them. Save, Backup and Restore then fail. Never raises.
  bool LoadReadOnly(const std::string& path, std::string& error);
  // Backs the files up to "~", marks the save with its journal, replaces the three files and
  // removes the journal. Raises ENativeStoreError only when the data was saved but the ".log"
  // file could not be written.
  bool Save(std::string& error);
  bool Backup(const std::string& extension, std::string& error);
  bool Restore(const std::string& extension, std::string& error);

  // Computers.
  long ComputerFind(const std::string& name) const;                     // -1 when missing
  long ComputerAddRecord(const std::string& name, std::string& error);  // -1 on failure
  bool ComputerReadRecord(long position, TComputerRecord& record) const;
  bool ComputerWriteRecord(long position, const TComputerRecord& record);
  bool ComputerUpdateHWUserInfo(const TMachineInfoRec_QS2& record, bool online, std::string& error);
  // The user block is built from the record; returns the position, -1 on failure.
  long ComputerUpdateUserInfo(const std::string& name, const TMachineInfoRec_QS2& record,
                              std::string& error);
  bool ComputerUpdateOnlineStatus(const std::string& name, bool online, bool addIfMissing,
                                  std::string& error);
  bool ComputerUpdateOnlineStatusAt(long position, bool online, std::string& error);
  bool ComputerMarkInactive(const std::string& name, std::string& error);
  bool ComputerGetRecord(const std::string& name, TMachineInfoRec_QS2& record,
                         TStringList& installed, TStringList& removed, std::string& error);

  // Software.
  bool ComputerUpdateInstalls(const std::string& name, const TStringList& titles,
                              std::string& error);
  long TitleFindOrAdd(const std::string& title, std::string& error);  // -1 on failure

  // Lists; each is cleared first. Computer names as stored.
  void ComputersGetAll(TStringList& list);
  void ComputersGetActive(TStringList& list);
  void TitlesGetActive(TStringList& list);
  void InstallsGetList(TStringList& list, bool activeOnly);  // "Computer:<name>  Title:<title>"
  void ComputersGetNotContactedSince(TDateTime date, TStringList& list);
  void ComputersGetDueOnlineUpdate(TStringList& list, double interval);
  void ComputersGetDueHWUpdate(TStringList& list, bool includeOffline, bool includeOlderPlatforms,
                               bool includeNTPlatform, double interval);
  void ComputersGetDueUserUpdate(TStringList& list, bool includeOffline, bool includeOlderPlatforms,
                                 bool includeNTPlatform, double interval);
  // Entries carry the computer's major version.
  void ComputersGetDueSWUpdate(TStringList& list, bool includeOffline, bool includeOlderPlatforms,
                               bool includeNTPlatform, double interval);
  TNativeStatistics GetStatistics();

  // Every computer record in file order.
  std::size_t ComputerRecordCount() const;
  long ComputerPosition(std::size_t index) const;   // index * 765
  bool ComputerDeleted(long position) const;        // also true where no record is
  std::string ComputerNameAt(long position) const;  // empty where no record is
  // Reads a record back as the Windows product did; raises ENativeStoreError naming the position
  // and the field when the record is damaged.
  void RecordToMachineInfo(long position, TMachineInfoRec_QS2& record) const;

  // Optional. A load reports here, at level 4 (warning) with the procedure
  // "TSoftwareDataBase.Load", each damaged record it finds (once, with its position; the
  // computer's name where it can be read) and each repair it makes; everything reported is also
  // in LogLines().
  TLogEvent OnLog;

  const std::vector<std::string>& LogLines() const { return log_; }
  // The file names of the open store, built from the path given to the load.
  const std::string& ComputersFileName() const { return fileNames_[kComputers]; }
  const std::string& TitlesFileName() const { return fileNames_[kTitles]; }
  const std::string& InstallsFileName() const { return fileNames_[kInstalls]; }
  const std::string& LogFileName() const { return logFileName_; }
  const std::string& JournalFileName() const { return journalFileName_; }

 private:
  enum TTableId { kComputers = 0, kTitles = 1, kInstalls = 2 };
  struct TTable {
    native::THeaderBytes header{};
    std::vector<std::uint8_t> data;
  };
  using TTables = std::array<TTable, 3>;
  enum class TImportResult { Imported, Missing, Failed };
  enum class TDueField { Online, Hardware, User, Software };

  using TPresence = std::array<bool, 3>;
  // Failed: the system could not read a file; Damaged: a file is too short or ends in part of a
  // record; ImpossibleHeader: a header value cannot be right.
  enum class TReadResult { Read, Failed, Damaged, ImpossibleHeader };
  struct TJournalState {
    bool present = false;
    std::string text;
    std::optional<native::TSaveEntries> entries;  // a save's journal that could be read
  };

  // Files, log, save, backup, restore (software_database.cpp).
  void SetFileNames(const std::string& path);
  void Log(const std::string& message);
  // Logs and hands the message to OnLog at level 4.
  void Notice(const std::string& message, const std::string& computer = "");
  void WriteLogFile();
  bool Presence(const std::string& extension, TPresence& presence, std::string& error);
  bool AllPresent(const std::string& extension, bool& present, std::string& error);
  bool RefuseReadOnly(const std::string& prefix, std::string& error);
  bool WriteSet(const std::string& extension, const std::array<native::THeaderBytes, 3>& headers,
                std::string& error);
  bool WriteJournal(const std::string& text, std::string& error);
  bool RemoveJournal(std::string& error);
  TDateTime NewSaveStamp() const;

  // Load (software_database_load.cpp).
  bool LoadAs(const std::string& path, bool readOnly, std::string& error);
  bool LoadForWriting(TTables& tables, std::string& error);
  bool LoadForReading(TTables& tables, std::string& error);
  bool ReadOnlyAttempt(const TJournalState& journal, TTables& tables, std::string& error);
  bool ReadJournal(TJournalState& journal, std::string& error);
  TReadResult ReadSet(const std::string& extension, TTables& tables, std::string& error);
  bool CheckSaveCompleted(const TJournalState& journal, const TPresence& main, TTables& tables,
                          bool& completed, std::string& error);
  bool ReadBackups(const std::string& why, TTables& tables, std::string& error);
  bool ReadBackupsInstead(const std::string& why, TTables& tables, std::string& error);
  bool RestoreFromBackups(const std::string& why, TTables& tables, std::string& error);
  void ReportDamagedRecords();
  void TakeTables(TTables&& tables);
  void RebuildIndexes();

  // Creation (software_database_create.cpp).
  bool CreateStore(const std::string& path, std::string& error);
  TImportResult ImportPrevious(const std::string& datPath, std::string& error);

  // Records (software_database_computers.cpp).
  bool ValidComputer(long position) const;
  bool ValidTitle(long position) const;
  std::uint8_t* ComputerAt(long position) { return tables_[kComputers].data.data() + position; }
  const std::uint8_t* ComputerAt(long position) const {
    return tables_[kComputers].data.data() + position;
  }
  void MarkInstallsDeleted(long computerPosition, std::uint16_t today);
  void DueList(TStringList& list, TDueField field, bool filter, bool includeOffline,
               bool includeOlderPlatforms, bool includeNTPlatform, double interval);

  std::shared_ptr<TNativeStoreFiles> files_;
  TTables tables_;
  std::string path_;
  std::array<std::string, 3> fileNames_;
  std::string logFileName_;
  std::vector<std::string> log_;
  std::mutex addLock_;
  std::string datFileName_;
  std::string journalFileName_;
  bool readOnly_ = false;
  // Only a loaded store may be saved: saving the empty tables of a failed load would bury the
  // files it could not read.
  bool loaded_ = false;
  // Set when the files on disk may not be one complete set (a restore that failed part way):
  // the backups hold the set in memory, and the next save must not copy the files over them.
  bool backupsHoldTheSet_ = false;

  std::unordered_map<std::string, long> computerIndex_;  // name key -> first record
  std::unordered_map<std::string, long> titleIndex_;     // title key -> first record
  std::vector<std::string> titleKeys_;                   // by title record number
  std::vector<std::vector<std::uint32_t>> installsOf_;   // by computer record number
};

}  // namespace quenlar
