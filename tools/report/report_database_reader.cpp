/*
 * Loads the report's computers, installations and counts from an SQLite inventory database without
 * writing to it. A TReadOnlyDatabase checks the file's header and opens it read-only through a
 * URI, marked immutable when no "-wal" file exists and the folder is not writable. It turns every
 * SQLite error into an EReportError that names the file. LoadFromDatabase runs everything inside
 * one read transaction and first checks the DBVersions table and the schema version. It then reads
 * the computers to build an Id-to-index map, which the processor, disk and install queries use to
 * attach their rows; rows for computers not loaded are skipped.
 */
#include "report_database_reader.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "util/string_utils.h"

namespace quenlar {
namespace {

// Each statement waits up to two seconds for a writer's lock before failing with SQLITE_BUSY,
// which Fail reports as locked by another process.
constexpr int kBusyTimeoutMs = 2000;

// The statements the report runs; all read, none takes a value from outside.
constexpr const char* kVersionSql = "SELECT MAX(Version) FROM DBVersions";
// Only computers whose DeletedDate is NULL are read. The loader's Text, Integer and Boolean calls
// use these column positions, so adding a column means renumbering them.
constexpr const char* kComputersSql =
    "SELECT Id, ComputerName, IPAddressStr, LogonDomain, UserName, OSProductName, PlatformID, "
    "VersionMajor, VersionMinor, sv101Type, OSServicePackVersion, Manufacturer, Model, "
    "SerialNumber, MemTotalPhysicalMB, LastOnline, IsOnline, IsLoggedOn, IsDNSServer, "
    "IsDHCPServer, IsWinsServer, CluIsCluster, CluIsVirtual, CluClusterName "
    "FROM Computers WHERE DeletedDate IS NULL";
// The query gives one count row per computer Id; a computer with no CPU rows keeps processors at
// 0.
constexpr const char* kProcessorsSql = "SELECT ComputerId, COUNT(*) FROM CPUs GROUP BY ComputerId";
// A NULL IsRemovable counts as fixed. Rows come ordered by computer and then DiskNumber, so each
// computer's drives are appended in disk order.
constexpr const char* kDisksSql =
    "SELECT ComputerId, DriveLetter, SizeMB, FreeMB FROM Disks "
    "WHERE IsRemovable IS NULL OR IsRemovable = 0 ORDER BY ComputerId, DiskNumber";
// Deleted installations are read too and flagged by their DeletedDate; the two count queries below
// leave them out.
constexpr const char* kInstallsSql =
    "SELECT SoftwareInstalls.ComputerId, SoftwareTitles.Title, SoftwareInstalls.AddedDate, "
    "SoftwareInstalls.DeletedDate FROM SoftwareInstalls INNER JOIN SoftwareTitles "
    "ON SoftwareInstalls.TitleId = SoftwareTitles.Id";
constexpr const char* kTitleCountSql =
    "SELECT COUNT(*) FROM SoftwareTitles WHERE DeletedDate IS NULL";
constexpr const char* kInstallCountSql =
    "SELECT COUNT(*) FROM SoftwareInstalls WHERE DeletedDate IS NULL";

// Wraps the path in double quotes for error messages and leaves its contents as they are.
std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

// A path as an SQLite URI: every byte outside the unreserved set and "/" is percent-encoded,
// so that "?", "#" or "%" in a folder name cannot be read as URI syntax.
std::string FileUri(const std::string& path, bool immutable) {
  static const char* kHex = "0123456789ABCDEF";
  std::string uri = "file:";
  // Iterating as unsigned char keeps bytes above 0x7F positive, so the shifts below index kHex in
  // range; each byte of a UTF-8 sequence is encoded on its own.
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      // A space (0x20) becomes "%20" and "#" becomes "%23", so "/data/a b" yields
      // "file:/data/a%20b?mode=ro".
      uri += kHex[c >> 4];
      uri += kHex[c & 0x0F];
    }
  }
  // mode=ro makes SQLite refuse writes. immutable=1 also tells it the file cannot change, so it
  // takes no locks and does not look for journal or shm files.
  uri += "?mode=ro";
  if (immutable) uri += "&immutable=1";
  return uri;
}

// SQLite would take an empty or foreign file for a database of its own; the header says first.
void RequireSqliteHeader(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw EReportError(Quoted(path) + " cannot be opened: " + std::strerror(errno));
  }
  // The 16 bytes compared are the header text together with its terminating NUL, which the memcmp
  // over 16 bytes includes.
  char header[16] = {};
  file.read(header, sizeof header);
  // An empty file gets its own message. A file shorter than 16 bytes, or one with other bytes,
  // fails as not a database.
  if (file.gcount() == 0) throw EReportError(Quoted(path) + " is empty, not a database");
  if (file.gcount() != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
    throw EReportError(Quoted(path) + " is not a database: it lacks the SQLite header");
  }
}

class TReadOnlyDatabase {
 public:
  explicit TReadOnlyDatabase(const std::string& path) : path_(path) {
    RequireSqliteHeader(path);
    // A database in write-ahead-log mode needs its "-shm" file even to be read. When no writer
    // has the file open and the folder cannot take that file, the file is all there is, and it
    // is read as it stands.
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // Immutable is used only when there is no "-wal" file and the folder is not writable. An error
    // from exists counts as no file. An empty parent, as for a bare file name, is checked as the
    // current folder.
    const bool immutable = !std::filesystem::exists(path + "-wal", ignored) &&
                           ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0;
    const int code = sqlite3_open_v2(FileUri(path, immutable).c_str(), &db_,
                                     SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    // The handle can be set even when opening fails; Fail then takes the message from it, and the
    // destructor closes it.
    if (code != SQLITE_OK) Fail(code, "cannot be opened");
    // Extended codes give finer messages; Fail masks them back to the primary code for its switch.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  }
  ~TReadOnlyDatabase() { sqlite3_close_v2(db_); }
  TReadOnlyDatabase(const TReadOnlyDatabase&) = delete;
  TReadOnlyDatabase& operator=(const TReadOnlyDatabase&) = delete;

  // Runs `sql` and calls row(statement) for every row.
  template <typename TRow>
  void ForEachRow(const char* sql, TRow row) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    if (code != SQLITE_OK) Fail(code, "cannot be read");
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) row(statement);
    sqlite3_finalize(statement);
    // SQLITE_DONE is the only normal end; a busy, damaged or otherwise failing step raises
    // EReportError.
    if (code != SQLITE_DONE) Fail(code, "cannot be read");
  }

  // One read transaction: every statement sees the same state, whatever a writer commits.
  void BeginRead() {
    // BEGIN is deferred, so the snapshot starts at the first SELECT. No COMMIT is issued, so the
    // transaction covers the whole load and ends when the connection closes.
    const int code = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) Fail(code, "cannot be read");
  }

  bool HasTable(const char* name) {
    bool found = false;
    sqlite3_stmt* statement = nullptr;
    // The name is bound as a parameter rather than pasted into the SQL, and it is matched without
    // case.
    int code = sqlite3_prepare_v2(
        db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", -1,
        &statement, nullptr);
    if (code != SQLITE_OK) Fail(code, "cannot be read");
    sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
    code = sqlite3_step(statement);
    // A row means the table exists and SQLITE_DONE means it does not; any other code is raised
    // after finalizing.
    found = code == SQLITE_ROW;
    sqlite3_finalize(statement);
    if (code != SQLITE_ROW && code != SQLITE_DONE) Fail(code, "cannot be read");
    return found;
  }

 private:
  [[noreturn]] void Fail(int code, const std::string& what) {
    // Once a handle exists, the connection's own message is more specific; errstr of the code is
    // the fallback without one.
    std::string detail = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    // The mask strips the extended bits; for example, SQLITE_BUSY_SNAPSHOT (517) & 0xFF gives
    // SQLITE_BUSY (5).
    switch (code & 0xFF) {
      case SQLITE_NOTADB:
        throw EReportError(Quoted(path_) + " is not a database: " + detail);
      case SQLITE_CORRUPT:
        throw EReportError(Quoted(path_) + " is damaged: " + detail);
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        throw EReportError(Quoted(path_) + " is locked by another process: " + detail);
      default:
        throw EReportError(Quoted(path_) + " " + what + ": " + detail);
    }
  }

  std::string path_;
  sqlite3* db_ = nullptr;
};

std::string Text(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  // A NULL column gives an empty string. The byte count is taken after the text conversion, so it
  // matches the converted text and keeps any embedded NULs.
  return text != nullptr
             ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
             : std::string();
}

std::int64_t Integer(sqlite3_stmt* statement, int column) {
  // A NULL column reads as 0 under SQLite's conversion rules.
  return sqlite3_column_int64(statement, column);
}

// Jet's true is -1; any non-zero value reads as true.
bool Boolean(sqlite3_stmt* statement, int column) {
  // Reading as a double accepts -1, 1 or any other non-zero value stored as an integer or a real;
  // NULL reads as false.
  return sqlite3_column_double(statement, column) != 0;
}

// Sizes are DOUBLE columns that hold whole megabytes.
std::int64_t WholeNumber(sqlite3_stmt* statement, int column) {
  // The value is truncated toward zero, and NULL gives 0.
  return static_cast<std::int64_t>(sqlite3_column_double(statement, column));
}

}  // namespace

void LoadFromDatabase(const std::string& localPath, TReportData& data) {
  TReadOnlyDatabase db(localPath);
  db.BeginRead();
  if (!db.HasTable("DBVersions")) {
    throw EReportError(Quoted(localPath) + " is not an inventory database: it has no DBVersions");
  }
  // The version stays -1 when DBVersions is empty and MAX returns NULL, so the check below refuses
  // the file.
  int version = -1;
  db.ForEachRow(kVersionSql, [&](sqlite3_stmt* row) {
    if (sqlite3_column_type(row, 0) != SQLITE_NULL) version = static_cast<int>(Integer(row, 0));
  });
  // Newer schemas are accepted and only older ones are refused; for example, version 9 fails with
  // both 9 and 10 in the message.
  if (version < kReportDatabaseVersion) {
    throw EReportError(Quoted(localPath) + " has schema version " + std::to_string(version) +
                       "; the report reads version " + std::to_string(kReportDatabaseVersion) +
                       " (the probe upgrades the database when it next runs)");
  }

  // Rows whose Id is missing from this map belong to computers not read above and are skipped by
  // the later queries.
  std::map<std::int64_t, std::size_t> byId;  // computer Id -> index in data.computers
  db.ForEachRow(kComputersSql, [&](sqlite3_stmt* row) {
    TReportComputer computer;
    computer.name = Text(row, 1);
    computer.address = Text(row, 2);
    computer.domain = Text(row, 3);
    computer.user = Text(row, 4);
    computer.os = Trim(Text(row, 5));
    // serverType is read first because OSClassName takes it together with the platform (column 6)
    // and the version (columns 7 and 8).
    computer.serverType = static_cast<std::uint32_t>(Integer(row, 9));
    computer.osClass = OSClassName(
        static_cast<std::int32_t>(Integer(row, 6)), static_cast<std::int32_t>(Integer(row, 7)),
        static_cast<std::int32_t>(Integer(row, 8)), computer.serverType, computer.os);
    computer.servicePack = Text(row, 10);
    computer.manufacturer = Text(row, 11);
    computer.model = Text(row, 12);
    computer.serial = Text(row, 13);
    computer.memoryMB = Integer(row, 14);
    // Dates are read as doubles, so a NULL gives 0, which means never.
    computer.lastSeen = sqlite3_column_double(row, 15);
    computer.online = Boolean(row, 16);
    computer.loggedOn = Boolean(row, 17);
    computer.dnsServer = Boolean(row, 18);
    computer.dhcpServer = Boolean(row, 19);
    computer.winsServer = Boolean(row, 20);
    computer.clusterMember = Boolean(row, 21);
    computer.virtualMachine = Boolean(row, 22);
    computer.clusterName = Text(row, 23);
    byId[Integer(row, 0)] = data.computers.size();
    data.computers.push_back(std::move(computer));
  });
  db.ForEachRow(kProcessorsSql, [&](sqlite3_stmt* row) {
    auto found = byId.find(Integer(row, 0));
    if (found != byId.end()) data.computers[found->second].processors = Integer(row, 1);
  });
  db.ForEachRow(kDisksSql, [&](sqlite3_stmt* row) {
    auto found = byId.find(Integer(row, 0));
    if (found == byId.end()) return;
    data.computers[found->second].drives.push_back(
        {Text(row, 1), WholeNumber(row, 2), WholeNumber(row, 3)});
  });
  db.ForEachRow(kInstallsSql, [&](sqlite3_stmt* row) {
    auto found = byId.find(Integer(row, 0));
    if (found == byId.end()) return;  // a computer no longer active
    TReportInstall install;
    // The installation carries the computer's name rather than its Id, and the name is what
    // SortReportData compares.
    install.computer = data.computers[found->second].name;
    install.title = Trim(Text(row, 1));
    install.firstSeen = sqlite3_column_double(row, 2);
    // Deletion is judged by whether DeletedDate is NULL, because a NULL also reads as 0.0 in
    // deletedDate.
    install.deleted = sqlite3_column_type(row, 3) != SQLITE_NULL;
    install.deletedDate = sqlite3_column_double(row, 3);
    data.installs.push_back(std::move(install));
  });
  // Each count query returns exactly one row, so each lambda runs once.
  db.ForEachRow(kTitleCountSql, [&](sqlite3_stmt* row) { data.titleCount = Integer(row, 0); });
  db.ForEachRow(kInstallCountSql, [&](sqlite3_stmt* row) { data.installCount = Integer(row, 0); });
  data.storeKind = "inventory database";
  data.storePath = localPath;
}

}  // namespace quenlar
