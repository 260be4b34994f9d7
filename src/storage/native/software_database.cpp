// Saving, backing up and restoring the native store, its journal, and its log.
#include "storage/native/software_database.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "util/text_encoding.h"

namespace quenlar {

using namespace native;

namespace {

constexpr std::array<const char*, 3> kExtensions = {".cmp", ".ttl", ".ist"};
constexpr std::array<std::int32_t, 3> kKinds = {kKindComputers, kKindTitles, kKindInstalls};
constexpr std::array<const char*, 3> kTags = {kTagComputers, kTagTitles, kTagInstalls};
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

TNativeStoreFiles::TPieces Pieces(const std::string& text) {
  return {{reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}};
}

}  // namespace

TSoftwareDataBase::TSoftwareDataBase() : TSoftwareDataBase(MakePosixNativeStoreFiles()) {}

TSoftwareDataBase::TSoftwareDataBase(std::shared_ptr<TNativeStoreFiles> files)
    : files_(std::move(files)) {}

TSoftwareDataBase::~TSoftwareDataBase() {
  if (readOnly_) return;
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
  datFileName_ = ChangeFileExt(path, ".DAT");
  journalFileName_ = ChangeFileExt(path, kJournalExtension);
}

void TSoftwareDataBase::Log(const std::string& message) {
  log_.push_back(FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()) + ": " + message);
}

void TSoftwareDataBase::Notice(const std::string& message, const std::string& computer) {
  Log(message);
  if (!OnLog) return;
  try {
    OnLog(message, log_level::kWarning, "TSoftwareDataBase.Load", computer);
  } catch (...) {
    // A caller's log that fails must not fail the load; the store's own log has the line.
  }
}

void TSoftwareDataBase::WriteLogFile() {
  if (logFileName_.empty() || readOnly_) return;
  std::string text;
  for (const std::string& line : log_) text += Utf8ToCp1252(line) + "\r\n";
  std::string error;
  if (!files_->WriteFileAtomic(logFileName_, Pieces(text), error)) {
    throw ENativeStoreError("Cannot write the log file " + logFileName_ + " : " + error);
  }
}

bool TSoftwareDataBase::Presence(const std::string& extension, TPresence& presence,
                                 std::string& error) {
  for (int i = 0; i < 3; ++i) {
    const std::string name = fileNames_[i] + extension;
    bool exists = false;
    if (!files_->Exists(name, exists, error)) {
      error = name + " : " + error;
      return false;
    }
    presence[i] = exists;
  }
  return true;
}

bool TSoftwareDataBase::AllPresent(const std::string& extension, bool& present,
                                   std::string& error) {
  TPresence presence{};
  if (!Presence(extension, presence, error)) return false;
  present = std::all_of(presence.begin(), presence.end(), [](bool exists) { return exists; });
  return true;
}

bool TSoftwareDataBase::RefuseReadOnly(const std::string& prefix, std::string& error) {
  if (!readOnly_) return false;
  error = prefix + "the DB was loaded read-only";
  Log(error);
  return true;
}

bool TSoftwareDataBase::WriteSet(const std::string& extension,
                                 const std::array<THeaderBytes, 3>& headers, std::string& error) {
  for (int i = 0; i < 3; ++i) {
    std::string reason;
    if (!files_->WriteFileAtomic(fileNames_[i] + extension,
                                 {{headers[i].data(), headers[i].size()}, {tables_[i].data}},
                                 reason)) {
      error = fileNames_[i] + extension + " : " + reason;
      return false;
    }
  }
  return true;
}

bool TSoftwareDataBase::WriteJournal(const std::string& text, std::string& error) {
  return files_->WriteFileAtomic(journalFileName_, Pieces(text), error);
}

bool TSoftwareDataBase::RemoveJournal(std::string& error) {
  std::string reason;
  if (files_->Remove(journalFileName_, reason)) return true;
  error = "Cannot remove the journal " + journalFileName_ + " : " + reason;
  Log(error);
  return false;
}

TDateTime TSoftwareDataBase::NewSaveStamp() const {
  TDateTime stamp = Now();
  // Two saves within one tick of the clock would carry the same stamp, and a journal could not
  // tell the files of one from those of the other.
  auto clashes = [this](TDateTime value) {
    return std::any_of(tables_.begin(), tables_.end(), [value](const TTable& table) {
      return HeaderLastSaved(table.header) == value;
    });
  };
  while (clashes(stamp)) stamp += 1 / kMSecsPerDay;
  return stamp;
}

bool TSoftwareDataBase::Save(std::string& error) {
  if (RefuseReadOnly("Cannot save DB : ", error)) return false;
  if (!loaded_) {
    error = "Cannot save DB : the DB is not loaded";
    Log(error);
    return false;
  }
  const TDateTime stamp = NewSaveStamp();
  std::array<THeaderBytes, 3> headers;
  TSaveEntries entries;
  for (int i = 0; i < 3; ++i) {
    headers[i] = tables_[i].header;
    SetHeaderIdentity(headers[i], kKinds[i], kFormatVersion, kTags[i]);
    SetHeaderLastSaved(headers[i], stamp);
    entries[i] = JournalEntryOf(headers[i], kHeaderSize + tables_[i].data.size());
  }

  // A journal left by a save or restore that did not finish means the files may be a mix of two
  // sets while the backups hold a complete one: they are kept as they are.
  bool pending = false;
  std::string reason;
  if (!files_->Exists(journalFileName_, pending, reason)) {
    Log("Cannot save DB : " + reason);
    error = journalFileName_ + " : " + reason;
    return false;
  }
  if (!pending && !backupsHoldTheSet_) {
    bool present = false;
    std::string backupError;
    bool backedUp = AllPresent("", present, backupError);
    if (backedUp && present) {
      backedUp = Backup(kBackupExtension, backupError);
    } else if (backedUp) {
      // Nothing complete to copy (a new store): the backups are written from memory, so that
      // the journal below always has a complete set to fall back on.
      backedUp = WriteSet(kBackupExtension, headers, backupError);
      Log(backedUp ? "Backups with extention \"~\" written from memory: the DB files are not all "
                     "present"
                   : "Cannot save DB : " + backupError);
    }
    if (!backedUp) {
      error = "Cannot save DB because the backup failed";
      Log(error);
      return false;
    }
  }

  if (!WriteJournal(SaveJournalText(entries), reason)) {
    Log("Cannot save DB : " + reason);
    error = journalFileName_ + " : " + reason;
    return false;
  }
  backupsHoldTheSet_ = true;
  for (int i = 0; i < 3; ++i) {
    if (!files_->WriteFileAtomic(
            fileNames_[i], {{headers[i].data(), headers[i].size()}, {tables_[i].data}}, reason)) {
      Log("Cannot save DB : " + reason);
      error = fileNames_[i] + " : " + reason;
      return false;
    }
    tables_[i].header = headers[i];
  }
  backupsHoldTheSet_ = false;
  // Should the removal fail, the files are complete all the same: a later load recognises them
  // by the journal's stamps.
  std::string ignored;
  RemoveJournal(ignored);
  Log("DB saved OK");
  WriteLogFile();
  return true;
}

bool TSoftwareDataBase::Backup(const std::string& extension, std::string& error) {
  const std::string prefix = "Cannot backup DB with extention \"" + extension + "\" : ";
  if (RefuseReadOnly(prefix, error)) return false;
  if (backupsHoldTheSet_ && extension == kBackupExtension) {
    error =
        prefix + "the DB files may be a mix of two saves; the backups hold the last complete one";
    Log(error);
    return false;
  }
  bool present = false;
  if (!AllPresent("", present, error)) {
    error = prefix + error;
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
  if (RefuseReadOnly(prefix, error)) return false;
  auto fail = [&](const std::string& reason) {
    error = prefix + reason;
    Log(error);
    return false;
  };
  // Copy nothing unless the whole set is there: half a restore would mix two saves.
  bool present = false;
  std::string reason;
  if (!AllPresent(extension, present, reason)) return fail(reason);
  if (!present) return fail(std::strerror(ENOENT));
  // While the copies replace the files one by one, the journal tells a later load to restore
  // again; a journal already there (an interrupted save) says the same.
  const bool journaled = extension == kBackupExtension;
  if (journaled) {
    bool pending = false;
    if (!files_->Exists(journalFileName_, pending, reason)) return fail(reason);
    if (!pending && !WriteJournal(RestoreJournalText(), reason)) return fail(reason);
  }
  for (int i = 0; i < 3; ++i) {
    if (!files_->CopyFileAtomic(fileNames_[i] + extension, fileNames_[i], reason)) {
      return fail(reason);
    }
  }
  std::string ignored;
  if (journaled) RemoveJournal(ignored);  // a journal left behind only makes a load restore again
  Log("Database restored from extention \"" + extension + "\"");
  return true;
}

}  // namespace quenlar
