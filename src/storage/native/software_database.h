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
#include <string>
#include <unordered_map>
#include <vector>

#include "collect/machine_info.h"
#include "storage/native/native_computer_record.h"
#include "storage/native/native_header.h"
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
  // Writes the log lines to the ".log" file once more; never throws.
  ~TSoftwareDataBase();
  TSoftwareDataBase(const TSoftwareDataBase&) = delete;
  TSoftwareDataBase& operator=(const TSoftwareDataBase&) = delete;

  // Opens the store named by `path` (the ".cmp" file; the other names follow by extension).
  // A missing set is restored from its "~" backups or created (importing a ".DAT" of the
  // previous generation); a set left torn by an interrupted save is restored from "~".
  bool Load(const std::string& path, std::string& error);
  // Backs the files up to "~", then replaces them. Raises ENativeStoreError only when the data
  // was saved but the ".log" file could not be written.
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

  const std::vector<std::string>& LogLines() const { return log_; }
  // The file names of the open store, in system form.
  const std::string& ComputersFileName() const { return fileNames_[kComputers]; }
  const std::string& TitlesFileName() const { return fileNames_[kTitles]; }
  const std::string& InstallsFileName() const { return fileNames_[kInstalls]; }
  const std::string& LogFileName() const { return logFileName_; }

 private:
  enum TTableId { kComputers = 0, kTitles = 1, kInstalls = 2 };
  struct TTable {
    native::THeaderBytes header{};
    std::vector<std::uint8_t> data;
  };
  using TTables = std::array<TTable, 3>;
  enum class TImportResult { Imported, Missing, Failed };
  enum class TDueField { Online, Hardware, User, Software };

  // Persistence (software_database.cpp).
  void SetFileNames(const std::string& path);
  void Log(const std::string& message);
  void WriteLogFile();
  bool AllPresent(const std::string& extension, bool& present, std::string& error);
  bool ReadSet(const std::string& extension, TTables& tables, std::string& error);
  bool CreateStore(const std::string& path, std::string& error);
  TImportResult ImportPrevious(const std::string& datPath, std::string& error);
  void TakeTables(TTables&& tables);
  void RebuildIndexes();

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
  // Set when a save replaced some of the files but not all: the files on disk are then no
  // complete set, and must not be copied over the backups.
  bool mainSetTorn_ = false;

  std::unordered_map<std::string, long> computerIndex_;  // name key -> first record
  std::unordered_map<std::string, long> titleIndex_;     // title key -> first record
  std::vector<std::string> titleKeys_;                   // by title record number
  std::vector<std::vector<std::uint32_t>> installsOf_;   // by computer record number
};

}  // namespace quenlar
