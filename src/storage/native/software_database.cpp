// Opening, saving, backing up and restoring the native store, and its log.
#include "storage/native/software_database.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "storage/native/native_software_records.h"
#include "util/string_utils.h"
#include "util/text_encoding.h"

namespace quenlar {

using namespace native;

namespace {

constexpr std::array<const char*, 3> kExtensions = {".cmp", ".ttl", ".ist"};
constexpr std::array<std::int32_t, 3> kKinds = {kKindComputers, kKindTitles, kKindInstalls};
constexpr std::array<const char*, 3> kTags = {kTagComputers, kTagTitles, kTagInstalls};
constexpr std::array<std::size_t, 3> kRecordSizes = {kComputerSize, kTitleSize, kInstallSize};
constexpr const char* kBackupExtension = "~";

// The path with its extension replaced (or added), separators of either kind respected.
std::string ChangeFileExt(const std::string& path, const std::string& extension) {
  const std::size_t separator = path.find_last_of("\\/");
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
    return path + extension;
  }
  return path.substr(0, dot) + extension;
}

// Splits a file into header and data, checking the sizes the rest of the store relies on.
bool SplitFile(std::vector<std::uint8_t>& bytes, std::size_t recordSize, THeaderBytes& header,
               std::vector<std::uint8_t>& data, std::string& reason) {
  if (bytes.size() < kHeaderSize) {
    reason = "the file is " + std::to_string(bytes.size()) + " bytes long, shorter than its " +
             std::to_string(kHeaderSize) + "-byte header";
    return false;
  }
  const std::size_t dataSize = bytes.size() - kHeaderSize;
  if (dataSize % recordSize != 0) {
    reason = "its data part of " + std::to_string(dataSize) + " bytes is not a whole number of " +
             std::to_string(recordSize) + "-byte records";
    return false;
  }
  std::copy_n(bytes.begin(), kHeaderSize, header.begin());
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderSize));
  data = std::move(bytes);
  return true;
}

// The three last-save stamps of one save lie within two seconds of each other.
bool SameSave(const std::array<TDateTime, 3>& stamps) {
  const auto [low, high] = std::minmax_element(stamps.begin(), stamps.end());
  return (*high - *low) * kSecsPerDay <= kSameSaveSeconds;
}

std::array<TDateTime, 3> Stamps(const std::array<THeaderBytes, 3>& headers) {
  return {HeaderLastSaved(headers[0]), HeaderLastSaved(headers[1]), HeaderLastSaved(headers[2])};
}

}  // namespace

TSoftwareDataBase::TSoftwareDataBase() : TSoftwareDataBase(MakePosixNativeStoreFiles()) {}

TSoftwareDataBase::TSoftwareDataBase(std::shared_ptr<TNativeStoreFiles> files)
    : files_(std::move(files)) {}

TSoftwareDataBase::~TSoftwareDataBase() {
  try {
    WriteLogFile();
  } catch (...) {
    // The log is a courtesy; losing it must not take the program down.
  }
}

void TSoftwareDataBase::SetFileNames(const std::string& path) {
  path_ = path;
  for (int i = 0; i < 3; ++i) fileNames_[i] = ChangeFileExt(path, kExtensions[i]);
  logFileName_ = ChangeFileExt(path, ".log");
}

void TSoftwareDataBase::Log(const std::string& message) {
  log_.push_back(FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()) + ": " + message);
}

void TSoftwareDataBase::WriteLogFile() {
  if (logFileName_.empty()) return;
  std::string text;
  for (const std::string& line : log_) text += Utf8ToCp1252(line) + "\r\n";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::string error;
  if (!files_->WriteFileAtomic(logFileName_, {{bytes, text.size()}}, error)) {
    throw ENativeStoreError("Cannot write the log file " + logFileName_ + " : " + error);
  }
}

bool TSoftwareDataBase::AllPresent(const std::string& extension, bool& present,
                                   std::string& error) {
  present = true;
  for (const std::string& name : fileNames_) {
    bool exists = false;
    if (!files_->Exists(name + extension, exists, error)) {
      error = name + extension + " : " + error;
      return false;
    }
    present = present && exists;
  }
  return true;
}

bool TSoftwareDataBase::ReadSet(const std::string& extension, TTables& tables, std::string& error) {
  for (int i = 0; i < 3; ++i) {
    const std::string name = fileNames_[i] + extension;
    std::vector<std::uint8_t> bytes;
    std::string reason;
    if (!files_->ReadFile(name, bytes, reason) ||
        !SplitFile(bytes, kRecordSizes[i], tables[i].header, tables[i].data, reason)) {
      error = name + " : " + reason;
      Log("Cannot load DB : " + reason);
      return false;
    }
  }
  return true;
}

bool TSoftwareDataBase::Load(const std::string& path, std::string& error) {
  SetFileNames(path);
  mainSetTorn_ = false;
  bool present = false;
  if (!AllPresent("", present, error)) {
    Log("Cannot load DB : " + error);
    return false;
  }
  if (!present) {
    std::string restoreError;
    if (!Restore(kBackupExtension, restoreError) && !CreateStore(path, error)) return false;
  }

  TTables tables;
  if (!ReadSet("", tables, error)) return false;
  const std::array<THeaderBytes, 3> headers = {tables[0].header, tables[1].header,
                                               tables[2].header};
  if (!SameSave(Stamps(headers))) {
    // A save stopped between replacing the first and the last file; the backups hold the
    // complete set it started from.
    Log("The DB files are not from one save (last saved " +
        FormatDateTime("dd/mm/yyyy hh:nn:ss", HeaderLastSaved(headers[0])) + ", " +
        FormatDateTime("dd/mm/yyyy hh:nn:ss", HeaderLastSaved(headers[1])) + ", " +
        FormatDateTime("dd/mm/yyyy hh:nn:ss", HeaderLastSaved(headers[2])) +
        "): an interrupted save, restoring from the backups");
    TTables backups;
    std::string backupError;
    bool backupsPresent = false;
    if (!AllPresent(kBackupExtension, backupsPresent, backupError) || !backupsPresent ||
        !ReadSet(kBackupExtension, backups, backupError) ||
        !SameSave(Stamps({backups[0].header, backups[1].header, backups[2].header}))) {
      error = fileNames_[kComputers] +
              " : the DB files are not from one save and their backups do not hold a complete "
              "save either" +
              (backupError.empty() ? "" : " (" + backupError + ")");
      Log("Cannot load DB : " + error);
      return false;
    }
    std::string restoreError;
    if (!Restore(kBackupExtension, restoreError)) {
      // The data comes from the backups all the same; the next save must not back up the torn
      // files over them.
      mainSetTorn_ = true;
    }
    tables = std::move(backups);
  }
  TakeTables(std::move(tables));
  Log("DB loaded OK");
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

bool TSoftwareDataBase::CreateStore(const std::string& path, std::string& error) {
  Log("Attempting to create DB : " + path);
  TTables empty;
  const TDateTime now = Now();
  for (TTable& table : empty) SetHeaderCreated(table.header, now);
  tables_ = std::move(empty);
  RebuildIndexes();
  Log("Checking for previous version");
  const std::string datPath = ChangeFileExt(fileNames_[kComputers], ".DAT");
  switch (ImportPrevious(datPath, error)) {
    case TImportResult::Imported:
      Log("Data imported from " + datPath);
      break;
    case TImportResult::Missing:
      break;
    case TImportResult::Failed:
      // Creating an empty store now would bury the previous generation's data for good.
      Log("Could not create DB : " + error);
      return false;
  }
  if (!Save(error)) {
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
  if (!files_->ReadFile(datPath, bytes, reason)) {
    Log("Could not load file : " + datPath + " : " + reason);
    bool exists = true;
    std::string existsError;
    if (files_->Exists(datPath, exists, existsError) && !exists) return TImportResult::Missing;
    error = "Could not load file : " + datPath + " : " + reason;
    return TImportResult::Failed;
  }
  THeaderBytes header{};
  if (bytes.size() >= kHeaderSize) std::copy_n(bytes.begin(), kHeaderSize, header.begin());
  if (bytes.size() < kHeaderSize || HeaderKind(header) != kKindComputers ||
      HeaderVersion(header) != kLegacyFormatVersion) {
    error = "Unrecognised data format : " + datPath;
    Log(error);
    return TImportResult::Failed;
  }
  std::vector<std::uint8_t> data;
  if (!SplitFile(bytes, kLegacyComputerSize, header, data, reason)) {
    error = "Could not load file : " + datPath + " : " + reason;
    Log(error);
    return TImportResult::Failed;
  }
  const std::size_t count = data.size() / kLegacyComputerSize;
  const TDateTime now = Now();
  const std::uint16_t today = DayNumber(now);
  std::vector<std::uint8_t>& computers = tables_[kComputers].data;
  computers.assign(count * kComputerSize, 0);
  for (std::size_t i = 0; i < count; ++i) {
    ConvertLegacyComputer(data.data() + i * kLegacyComputerSize,
                          computers.data() + i * kComputerSize, today);
  }
  tables_[kComputers].header = header;
  SetHeaderImported(tables_[kComputers].header, now, 1);
  SetHeaderDescription(tables_[kComputers].header, std::string(kImportedFromPrefix) + datPath);
  RebuildIndexes();
  Log(std::to_string(count) + " records imported from " + datPath);
  return TImportResult::Imported;
}

bool TSoftwareDataBase::Save(std::string& error) {
  if (mainSetTorn_) {
    Log("Backup skipped: the files on disk are not one complete save; the backups hold the last "
        "complete one");
  } else {
    bool present = false;
    std::string backupError;
    if (!AllPresent("", present, backupError) ||
        (present && !Backup(kBackupExtension, backupError))) {
      error = "Cannot save DB because the backup failed";
      Log(error);
      return false;
    }
  }

  // One stamp for all three files marks them as one save; it moves past the previous save's
  // stamp so that files of two saves never pass for one.
  TDateTime previous = 0;
  for (const TTable& table : tables_) previous = std::max(previous, HeaderLastSaved(table.header));
  const TDateTime stamp = std::max(Now(), previous + kSaveStampSpacingSeconds / kSecsPerDay);

  for (int i = 0; i < 3; ++i) {
    TTable& table = tables_[i];
    THeaderBytes header = table.header;
    SetHeaderIdentity(header, kKinds[i], kFormatVersion, kTags[i]);
    SetHeaderLastSaved(header, stamp);
    std::string reason;
    if (!files_->WriteFileAtomic(fileNames_[i], {{header.data(), header.size()}, {table.data}},
                                 reason)) {
      if (i > 0) mainSetTorn_ = true;
      Log("Cannot save DB : " + reason);
      error = fileNames_[i] + " : " + reason;
      return false;
    }
    table.header = header;
  }
  mainSetTorn_ = false;
  Log("DB saved OK");
  WriteLogFile();
  return true;
}

bool TSoftwareDataBase::Backup(const std::string& extension, std::string& error) {
  bool present = false;
  if (!AllPresent("", present, error)) {
    error = "Cannot backup DB with extention \"" + extension + "\" : " + error;
    Log(error);
    return false;
  }
  if (!present) {
    Log("Cannot backup DB because the DB files are not all present");
    return true;
  }
  for (int i = 0; i < 3; ++i) {
    std::string reason;
    if (!files_->CopyFileAtomic(fileNames_[i], fileNames_[i] + extension, reason)) {
      error = std::string(i == 0 ? "Cannot backup DB with extention \""
                                 : "Cannot back up DB with extention \"") +
              extension + "\" : " + reason;
      Log(error);
      return false;
    }
  }
  Log("Database backed-up with extention \"" + extension + "\"");
  return true;
}

bool TSoftwareDataBase::Restore(const std::string& extension, std::string& error) {
  const std::string prefix = "Cannot restore DB from extention \"" + extension + "\" : ";
  // Copy nothing unless the whole set is there: half a restore would mix two saves.
  bool present = false;
  std::string reason;
  if (!AllPresent(extension, present, reason) || !present) {
    error = prefix + (reason.empty() ? std::string(std::strerror(ENOENT)) : reason);
    Log(error);
    return false;
  }
  for (int i = 0; i < 3; ++i) {
    if (!files_->CopyFileAtomic(fileNames_[i] + extension, fileNames_[i], reason)) {
      error = prefix + reason;
      Log(error);
      return false;
    }
  }
  Log("Database restored from extention \"" + extension + "\"");
  return true;
}

}  // namespace quenlar
