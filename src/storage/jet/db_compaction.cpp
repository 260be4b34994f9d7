// Compaction of the inventory database: a compacted copy written beside the file, then renamed
// over it, so that the path never lacks a whole database.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/files/local_path.h"
#include "storage/jet/dm_quenlar_db.h"
#include "storage/jet/jet_connection.h"
#include "storage/jet/jet_query.h"
#include "storage/record_file.h"

namespace quenlar {
namespace {

std::string Quoted(const std::filesystem::path& path) {
  return "\"" + path.string() + "\"";
}

std::filesystem::path WithSuffix(std::filesystem::path path, const char* suffix) {
  path += suffix;
  return path;
}

// The probe holds the single-instance mutex while it compacts, so a file at the temporary path
// is what a run killed during its compaction left behind, never another compaction's work.
void RemoveCopy(const std::filesystem::path& copy) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    const auto file = WithSuffix(copy, suffix);
    std::error_code error;
    std::filesystem::remove(file, error);
    if (error) {
      throw EDatabaseError("Cannot remove the leftover " + Quoted(file) + ": " + error.message());
    }
  }
}

void RemoveCopyQuietly(const std::filesystem::path& copy) noexcept {
  try {
    RemoveCopy(copy);
  } catch (const std::exception&) {
    // The failure being reported matters more; the next compaction removes the copy.
  }
}

// The copy takes the database file's owner and mode before it takes its place, so whoever
// could use the file before can use it after. Only a privileged process can give a file away;
// any other keeps at least the group where it may.
void AdoptOwnerAndMode(const std::filesystem::path& copy, const struct stat& original) {
  record_file::TFileHandle file(::open(copy.c_str(), O_RDWR | O_CLOEXEC));
  bool ok = file.Valid();
  if (ok && ::fchown(file.Get(), original.st_uid, original.st_gid) != 0) {
    (void)!::fchown(file.Get(), static_cast<uid_t>(-1), original.st_gid);
  }
  // After the owner: a change of owner clears the set-id bits.
  ok = ok && ::fchmod(file.Get(), original.st_mode & 07777) == 0;
  // The rename must not reach the disk before the copy's contents do.
  ok = ok && ::fsync(file.Get()) == 0;
  const int error = errno;
  ok = file.Close() && ok;
  if (!ok) {
    throw EDatabaseError("Cannot give the compacted copy " + Quoted(copy) +
                         " the database's owner and mode: " + std::strerror(error));
  }
}

// Writes the compacted copy of a database that passes SQLite's quick integrity check. A damaged
// file is not copied: the copy would carry the damage on, or lose what the damage hides.
void WriteCompactedCopy(const std::filesystem::path& local, const std::filesystem::path& copy) {
  TJetConnection connection;
  // Nothing is written to the database itself, so a file that fails the check stays as it was.
  connection.OpenAsIs(local.string());
  std::string complaint;
  try {
    complaint = connection.QuickCheck();
  } catch (EDatabaseCorrupt& error) {
    complaint = error.Message();
  }
  if (!complaint.empty()) {
    throw EDatabaseCorrupt(Quoted(local) +
                           " failed the integrity check and was not compacted: " + complaint);
  }
  TJetQuery vacuum(connection);
  // The target is a bound value, never part of the statement text.
  vacuum.SetSQL("VACUUM INTO :Target");
  vacuum.SetString("Target", copy.string());
  vacuum.ExecSQL();
}

}  // namespace

void TdmQuenlar_DB::CompactDatabase(const std::string& path) {
  const auto local = ToLocalPath(path);
  const auto compacted = WithSuffix(local, "x");
  RemoveCopy(compacted);
  struct stat original {};
  if (::stat(local.c_str(), &original) != 0) {
    const int error = errno;
    throw EDatabaseError(Quoted(local) + " cannot be compacted: " + std::strerror(error));
  }
  try {
    // The copy starts readable by its owner alone, so the inventory is never open to more
    // readers than the database file lets in; VACUUM INTO fills an existing empty file.
    record_file::TFileHandle created(
        ::open(compacted.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!created.Valid() || !created.Close()) {
      const int createError = errno;
      throw EDatabaseError("Cannot create the compacted copy " + Quoted(compacted) + ": " +
                           std::strerror(createError));
    }
    WriteCompactedCopy(local, compacted);
    // A write-ahead log left beside the file means another connection still has it open; the
    // compacted copy would lose what that log holds.
    std::error_code error;
    if (std::filesystem::exists(WithSuffix(local, "-wal"), error)) {
      throw EDatabaseError(Quoted(local) + " is still in use; not compacted.");
    }
    AdoptOwnerAndMode(compacted, original);
    // Replacing by rename leaves no moment without a database file at the path.
    if (::rename(compacted.c_str(), local.c_str()) != 0) {
      const int renameError = errno;
      throw EDatabaseError("Cannot replace " + Quoted(local) +
                           " by its compacted copy: " + std::strerror(renameError));
    }
  } catch (...) {
    RemoveCopyQuietly(compacted);
    throw;
  }
  record_file::SyncParentFolder(local);
  std::error_code ignored;
  std::filesystem::remove(WithSuffix(local, "-shm"), ignored);
}

}  // namespace quenlar
