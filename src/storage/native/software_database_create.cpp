// Creating a new native store, importing the previous generation's computers file.
#include <algorithm>

#include "storage/native/software_database.h"

namespace quenlar {

using namespace native;

bool TSoftwareDataBase::CreateStore(const std::string& path, std::string& error) {
  Log("Attempting to create DB : " + path);
  // Each fresh, empty table is stamped with the same creation time, and TakeTables installs them
  // and rebuilds the indexes before the import fills in computers.
  TTables empty;
  const TDateTime now = Now();
  for (TTable& table : empty) SetHeaderCreated(table.header, now);
  TakeTables(std::move(empty));
  Log("Checking for previous version");
  switch (ImportPrevious(datFileName_, error)) {
    case TImportResult::Imported:
      Log("Data imported from " + datFileName_);
      break;
    // No previous file: the new store is saved empty.
    case TImportResult::Missing:
      break;
    case TImportResult::Failed:
      // Creating an empty store now would bury the previous generation's data for good.
      Log("Could not create DB : " + error);
      return false;
  }
  // The new set in memory is what the save writes.
  loaded_ = true;
  // loaded_ is raised only for the length of the save and lowered afterwards, so the store still
  // has to be loaded once it has been created.
  const bool saved = Save(error);
  loaded_ = false;
  if (!saved) {
    Log("Could not create DB : " + error);
    return false;
  }
  Log("DB created OK");
  return true;
}

TSoftwareDataBase::TImportResult TSoftwareDataBase::ImportPrevious(const std::string& datPath,
                                                                   std::string& error) {
  std::vector<std::uint8_t> bytes;
  std::string reason;
  // A read failure counts as Missing only when Exists succeeds and reports the file absent; if
  // Exists itself fails, the import is Failed.
  if (!files_->ReadFile(datPath, bytes, reason)) {
    Log("Could not load file : " + datPath + " : " + reason);
    bool exists = true;
    std::string existsError;
    if (files_->Exists(datPath, exists, existsError) && !exists) return TImportResult::Missing;
    error = "Could not load file : " + datPath + " : " + reason;
    return TImportResult::Failed;
  }
  THeaderBytes header{};
  // The header is copied only when the file is long enough; the short case is rejected just below.
  if (bytes.size() >= kHeaderSize) std::copy_n(bytes.begin(), kHeaderSize, header.begin());
  if (bytes.size() < kHeaderSize || HeaderKind(header) != kKindComputers ||
      HeaderVersion(header) != kLegacyFormatVersion) {
    error = "Unrecognised data format : " + datPath;
    Log(error);
    return TImportResult::Failed;
  }
  std::vector<std::uint8_t> data;
  // The assignment inside the condition leaves HeaderProblem's text in reason; non-empty text
  // means the header cannot be used.
  if (!SplitDataFile(bytes, kLegacyComputerSize, header, data, reason) ||
      !(reason = HeaderProblem(header)).empty()) {
    error = "Could not load file : " + datPath + " : " + reason;
    Log(error);
    return TImportResult::Failed;
  }
  const std::size_t count = data.size() / kLegacyComputerSize;
  const TDateTime now = Now();
  const std::uint16_t today = DayNumber(now);
  std::vector<std::uint8_t>& computers = tables_[kComputers].data;
  // The new table is zero-filled at the new record size and each legacy record is converted into
  // its slot; 5 legacy records give 5 * kComputerSize bytes.
  computers.assign(count * kComputerSize, 0);
  for (std::size_t i = 0; i < count; ++i) {
    ConvertLegacyComputer(data.data() + i * kLegacyComputerSize,
                          computers.data() + i * kComputerSize, today);
  }
  // The legacy header is kept, then stamped as imported and given a description naming the source
  // file.
  tables_[kComputers].header = header;
  SetHeaderImported(tables_[kComputers].header, now, 1);
  SetHeaderDescription(tables_[kComputers].header, std::string(kImportedFromPrefix) + datPath);
  // The computers table has been replaced wholesale, so the name index and installsOf_ must be
  // rebuilt from it.
  RebuildIndexes();
  Log(std::to_string(count) + " records imported from " + datPath);
  return TImportResult::Imported;
}

}  // namespace quenlar
