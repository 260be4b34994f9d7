#include "storage/jet/jet_connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "storage/jet/jet_dialect.h"
#include "util/date_time.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// SQLite retries a locked file for up to 2 seconds before reporting it busy; the timeout is set on
// every handle OpenFile opens.
constexpr int kBusyTimeoutMs = 2000;

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

// Jet's Now(): local date-time as days since 1899-12-30.
void NowFunction(sqlite3_context* context, int, sqlite3_value**) {
  sqlite3_result_double(context, Now());
}

// Upper-cases only ASCII a to z, byte by byte, so multibyte UTF-8 characters pass through
// unchanged and the result keeps the argument's byte length; NULL yields NULL.
void UcaseFunction(sqlite3_context* context, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* text = sqlite3_value_text(argv[0]);
  const int size = sqlite3_value_bytes(argv[0]);
  std::string upper(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because `upper` is destroyed on
  // return.
  sqlite3_result_text(context, upper.data(), size, SQLITE_TRANSIENT);
}

void RequireOpen(sqlite3* db) {
  if (!db) throw EDatabaseError("The database is not open");
}

// One ordering serves both the sort in Compile and the search in FindParam; the mixed overloads
// let equal_range search with a bare name. If the two used different orderings, the binary search
// would miss entries.
struct TLess {
  bool operator()(const TJetStatement::TParam& a, std::string_view b) const {
    return CompareText(a.first, b) < 0;
  }
  bool operator()(std::string_view a, const TJetStatement::TParam& b) const {
    return CompareText(a, b.first) < 0;
  }
  bool operator()(const TJetStatement::TParam& a, const TJetStatement::TParam& b) const {
    return CompareText(a.first, b.first) < 0;
  }
};

}  // namespace

std::pair<const TJetStatement::TParam*, const TJetStatement::TParam*> TJetStatement::FindParam(
    std::string_view name) const {
  // The range can hold several entries because CompareText ignores case: :Name and :name are
  // separate SQLite parameters with separate indexes, so a bind by name must set each of them.
  auto range = std::equal_range(params.begin(), params.end(), name, TLess{});
  if (range.first == range.second) return {nullptr, nullptr};
  // Pointers into `params`, valid as long as that vector is not changed.
  return {&*range.first, &*range.first + (range.second - range.first)};
}

// `cached` is keyed by the Jet text before translation, so each distinct text is translated and
// compiled once per open connection.
struct TJetConnection::TStatementCache {
  std::unordered_map<std::string, std::unique_ptr<TJetStatement>> cached;
  std::vector<std::unique_ptr<TJetStatement>> copies;  // private copies in use
};

TJetConnection::TJetConnection() : cache_(std::make_unique<TStatementCache>()) {}

// Close finalizes every statement before the handle is closed.
TJetConnection::~TJetConnection() {
  Close();
}

namespace {

// Every SQLite database file starts so; an empty file is an empty database to SQLite, which
// would write its own header over it.
constexpr char kSqliteMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
// The smallest page size SQLite allows; a file shorter than this cannot hold a whole page.
constexpr std::size_t kMinimumPageSize = 512;

// Raises unless `localPath` is a regular file that starts as an SQLite database does. Only
// reads: a file that fails this is never handed to SQLite.
void RequireDatabaseFile(const std::string& localPath) {
  // O_NONBLOCK: a named pipe at the path must not stall the open.
  const int fd = ::open(localPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // A missing file gets its own message; any other open failure reports strerror.
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) throw EDatabaseError(Quoted(localPath) + " does not exist");
    throw EDatabaseError(Quoted(localPath) + " cannot be opened: " + std::strerror(error));
  }
  // Zero-initialized so that a failed fstat reads as a non-regular file and raises "is not a file"
  // below.
  struct stat info {};
  char header[sizeof kSqliteMagic] = {};
  ssize_t got = -1;
  // Only a regular file is read; a directory or device is rejected below without any read. pread
  // is retried when a signal interrupts it.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    do {
      got = ::pread(fd, header, sizeof header, 0);
    } while (got < 0 && errno == EINTR);
  } else {
    errno = 0;
  }
  // errno is saved before close, which may overwrite it.
  const int error = errno;
  ::close(fd);
  // The checks run in this order so each file gets the most specific message: a 0-byte file is
  // reported as empty rather than as lacking the header, and a 10-byte file fails the header test
  // because pread returned fewer than 16 bytes.
  if (!S_ISREG(info.st_mode)) throw EDatabaseError(Quoted(localPath) + " is not a file");
  if (got < 0) {
    throw EDatabaseError(Quoted(localPath) + " cannot be read: " + std::strerror(error));
  }
  if (info.st_size == 0) throw EDatabaseError(Quoted(localPath) + " is empty, not a database");
  if (static_cast<std::size_t>(got) != sizeof header ||
      std::memcmp(header, kSqliteMagic, sizeof header) != 0) {
    throw EDatabaseError(Quoted(localPath) + " is not a database: it lacks the SQLite header");
  }
  // A 100-byte file that does start with the header is still rejected here.
  if (static_cast<std::size_t>(info.st_size) < kMinimumPageSize) {
    throw EDatabaseError(Quoted(localPath) + " is not a database: it is shorter than one page");
  }
}

}  // namespace

void RaiseDatabaseError(int code, const std::string& message) {
  // OpenFile turns extended result codes on, so the low byte holds the primary code;
  // SQLITE_CORRUPT_INDEX, for instance, still raises EDatabaseCorrupt.
  if ((code & 0xff) == SQLITE_CORRUPT) throw EDatabaseCorrupt(message);
  throw EDatabaseError(message);
}

void TJetConnection::Open(const std::string& localPath) {
  OpenFile(localPath, true);
}

void TJetConnection::OpenAsIs(const std::string& localPath) {
  OpenFile(localPath, false);
}

// Close runs first and db_ is set only after every step below has succeeded, so any failure leaves
// the connection closed.
void TJetConnection::OpenFile(const std::string& localPath, bool prepareForWork) {
  Close();
  RequireDatabaseFile(localPath);
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is never created. SQLITE_OPEN_NOMUTEX drops SQLite's
  // per-connection mutex, which leaves each connection to one thread at a time.
  int code =
      sqlite3_open_v2(localPath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Closes any handle sqlite3_open_v2 gave back, even a failed one, before raising, so no handle
  // outlives a failed open.
  auto fail = [&](int result, const std::string& reason) {
    std::string message = Quoted(localPath) + " " + reason;
    if (db) sqlite3_close_v2(db);
    RaiseDatabaseError(result, message);
  };
  auto reasonOf = [&](int result) -> std::string {
    // With a handle, errmsg gives SQLite's specific text; without one, only the generic text for
    // the code is available.
    std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
    switch (result & 0xff) {
      case SQLITE_NOTADB:
        return "is not a database: " + detail;
      case SQLITE_CORRUPT:
        return "is damaged: " + detail;
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        return "is locked by another process: " + detail;
      case SQLITE_READONLY:
        return "is read-only (the file or its folder cannot be written): " + detail;
      case SQLITE_CANTOPEN:
        return "cannot be opened (is its folder writable?): " + detail;
      default:
        return "cannot be opened: " + detail;
    }
  };
  if (code != SQLITE_OK) fail(code, reasonOf(code));
  // From here on, codes carry extended bits, which is why reasonOf and RaiseDatabaseError mask
  // with 0xff.
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  auto exec = [&](const char* sql) {
    int result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) fail(result, reasonOf(result));
  };
  // Reading the schema proves the file is a database and not locked exclusively.
  exec("SELECT count(*) FROM sqlite_master");
  if (prepareForWork) {
    // SQLite opens a write-protected file read-only without saying so.
    if (sqlite3_db_readonly(db, "main") == 1) {
      fail(SQLITE_READONLY, "is read-only (the file or its folder cannot be written)");
    }
    // WAL mode is stored in the file itself, one reason OpenAsIs must not set it.
    exec("PRAGMA journal_mode=WAL");
    // Durable at every checkpoint, not at every commit: a power cut can lose the transactions
    // committed since the last checkpoint, never the file's consistency, and a sync per
    // computer stored would not be affordable during a scan.
    exec("PRAGMA synchronous=NORMAL");
    // A larger write-ahead log between checkpoints: the scan commits once per computer store,
    // and each early checkpoint would copy the same busy index pages back again and again.
    exec("PRAGMA wal_autocheckpoint=8192");
    exec("PRAGMA foreign_keys=OFF");
    // A real write, rolled back: fails now, not in the middle of a scan, when another process
    // holds the file or when the journal cannot be created beside it.
    exec("BEGIN IMMEDIATE");
    // The current user_version is read and written back unchanged: the write changes nothing but
    // still needs the write lock and the journal.
    int userVersion = 0;
    sqlite3_exec(
        db, "PRAGMA user_version",
        [](void* out, int, char** values, char**) {
          *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : 0;
          return 0;
        },
        &userVersion, nullptr);
    code = sqlite3_exec(db, ("PRAGMA user_version=" + std::to_string(userVersion)).c_str(), nullptr,
                        nullptr, nullptr);
    // The rollback runs before the result is checked, so the trial write leaves nothing behind
    // even when it failed.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) fail(code, reasonOf(code));
  }

  // Both functions are registered in either mode because translated statements can call them. Now
  // is not marked deterministic since its value changes between calls.
  code = sqlite3_create_function_v2(db, "Now", 0, SQLITE_UTF8, nullptr, NowFunction, nullptr,
                                    nullptr, nullptr);
  if (code == SQLITE_OK) {
    code = sqlite3_create_function_v2(db, "UCASE", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      UcaseFunction, nullptr, nullptr, nullptr);
  }
  if (code != SQLITE_OK) fail(code, reasonOf(code));
  db_ = db;
  path_ = localPath;
  // Bumped so that query objects holding a statement from an earlier open can see that it is
  // stale.
  ++generation_;
}

std::string TJetConnection::QuickCheck() {
  RequireOpen(db_);
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &statement, nullptr);
  if (code != SQLITE_OK) RaiseDatabaseError(code, sqlite3_errmsg(db_));
  code = sqlite3_step(statement);
  std::string complaint;
  if (code == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    complaint = text ? text : "";
  }
  const std::string message = sqlite3_errmsg(db_);
  sqlite3_finalize(statement);
  if (code != SQLITE_ROW) {
    // A check that cannot read the file's structure is a complaint of its own.
    if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB) {
      throw EDatabaseCorrupt(message);
    }
    RaiseDatabaseError(code, message);
  }
  // "ok" means the file passed, which the caller sees as an empty string.
  if (complaint == "ok") return {};
  // One line for a log: the check names the schema on a line of its own first.
  std::string line;
  // The schema line is dropped and the remaining lines are joined: "*** in database main
  // ***\nA\nB" becomes "A; B".
  for (const std::string& part : SplitLines(complaint)) {
    if (part.empty() || part.starts_with("*** in database ")) continue;
    if (!line.empty()) line += "; ";
    line += part;
  }
  // When every line was filtered out, the raw text is returned, so a failed check never looks like
  // a pass.
  return line.empty() ? complaint : line;
}

// Does nothing when already closed, so the destructor and OpenFile can call it freely.
void TJetConnection::Close() {
  if (!db_) return;
  // Every statement is finalized first; otherwise sqlite3_close_v2 would keep the handle alive
  // until the statements were finalized.
  for (auto& [text, statement] : cache_->cached) sqlite3_finalize(statement->handle);
  for (auto& statement : cache_->copies) sqlite3_finalize(statement->handle);
  cache_->cached.clear();
  cache_->copies.clear();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  path_.clear();
  // Lets query objects see that their TJetStatement pointers were freed.
  ++generation_;
}

void TJetConnection::Check(int code) const {
  // ROW and DONE are normal outcomes of a step, not errors.
  if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
  if (!db_) RaiseDatabaseError(code, sqlite3_errstr(code));
  // errmsg describes the handle's last failure. When the handle reports OK, that message would not
  // match `code`, so the generic text for `code` is used instead.
  RaiseDatabaseError(
      code, sqlite3_errcode(db_) == SQLITE_OK ? sqlite3_errstr(code) : sqlite3_errmsg(db_));
}

void TJetConnection::BeginTrans() {
  RequireOpen(db_);
  // IMMEDIATE takes the write lock at once, so a database held by another writer fails here, after
  // the busy timeout, rather than at the first write inside the transaction.
  Check(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
}

void TJetConnection::CommitTrans() {
  RequireOpen(db_);
  Check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr));
}

void TJetConnection::RollbackTrans() {
  // The autocommit test keeps ROLLBACK from failing outside a transaction, and its result is
  // ignored, so this never raises.
  if (!InTransaction()) return;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool TJetConnection::InTransaction() const {
  // SQLite reports autocommit as off while a BEGIN is open.
  return db_ && sqlite3_get_autocommit(db_) == 0;
}

namespace {

// Translates the text, prepares exactly one statement and records its named parameters.
std::unique_ptr<TJetStatement> Compile(sqlite3* db, const std::string& jetSql, bool cached,
                                       const TJetConnection& connection) {
  const std::string sql = TranslateJetSql(jetSql);
  auto statement = std::make_unique<TJetStatement>();
  statement->cached = cached;
  const char* tail = nullptr;
  // Cached statements get SQLITE_PREPARE_PERSISTENT because they live until Close; private copies
  // live only until their Release.
  int code = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size() + 1),
                                cached ? SQLITE_PREPARE_PERSISTENT : 0, &statement->handle, &tail);
  connection.Check(code);
  // Text holding only blanks or a comment compiles to no statement at all.
  if (!statement->handle) throw EDatabaseError("The statement is empty");
  // Anything but whitespace after the first statement is rejected, so "DELETE FROM a; DELETE FROM
  // b" fails here; Execute is the way to run such scripts.
  if (tail && std::any_of(tail, sql.c_str() + sql.size(),
                          [](char c) { return !std::isspace(static_cast<unsigned char>(c)); })) {
    sqlite3_finalize(statement->handle);
    throw EDatabaseError("Only one statement can be prepared at a time");
  }
  const int count = sqlite3_bind_parameter_count(statement->handle);
  for (int index = 1; index <= count; ++index) {
    const char* name = sqlite3_bind_parameter_name(statement->handle, index);
    // Unnamed ? parameters have no name and are skipped; name + 1 drops the prefix character such
    // as ':'.
    if (name && *name) statement->params.emplace_back(name + 1, index);
  }
  // Sorted with the same comparator FindParam searches with; stable, so entries with equal names
  // keep ascending index order.
  std::stable_sort(statement->params.begin(), statement->params.end(), TLess{});
  return statement;
}

}  // namespace

// The first use of a text compiles and caches it. A nested use of the same text while the cached
// statement is lent out, such as an inner query run inside a loop over an outer one, gets a fresh
// copy instead of resetting the outer statement.
TJetStatement* TJetConnection::Acquire(const std::string& jetSql) {
  RequireOpen(db_);
  auto& cached = cache_->cached;
  auto found = cached.find(jetSql);
  if (found == cached.end()) {
    found = cached.emplace(jetSql, Compile(db_, jetSql, true, *this)).first;
  }
  TJetStatement* statement = found->second.get();
  if (statement->inUse) {
    cache_->copies.push_back(Compile(db_, jetSql, false, *this));
    statement = cache_->copies.back().get();
  } else {
    // Reset and cleared so the previous borrower's position and bound values do not carry over.
    sqlite3_reset(statement->handle);
    sqlite3_clear_bindings(statement->handle);
  }
  statement->inUse = true;
  return statement;
}

void TJetConnection::Release(TJetStatement* statement) {
  // After Close every statement is already finalized and the cache emptied, so there is nothing
  // left to release.
  if (!statement || !db_) return;
  if (statement->cached) {
    // A cached statement only gets reset here; its bindings are cleared by the next Acquire.
    sqlite3_reset(statement->handle);
    statement->inUse = false;
    return;
  }
  auto& copies = cache_->copies;
  auto found = std::find_if(copies.begin(), copies.end(),
                            [statement](const auto& copy) { return copy.get() == statement; });
  // A pointer that is not among the copies is ignored.
  if (found == copies.end()) return;
  sqlite3_finalize(statement->handle);
  copies.erase(found);
}

// Hands out the same cached statement Acquire lends, resetting it without checking or setting
// inUse.
sqlite3_stmt* TJetConnection::Prepare(const std::string& jetSql) {
  RequireOpen(db_);
  auto& cached = cache_->cached;
  auto found = cached.find(jetSql);
  if (found == cached.end()) {
    found = cached.emplace(jetSql, Compile(db_, jetSql, true, *this)).first;
  }
  sqlite3_stmt* handle = found->second->handle;
  sqlite3_reset(handle);
  sqlite3_clear_bindings(handle);
  return handle;
}

// Unlike Compile, this runs every statement of a script in turn and discards any rows. Statements
// that ran before a failing one are not undone here.
void TJetConnection::Execute(const std::string& jetSql) {
  RequireOpen(db_);
  const std::string sql = TranslateJetSql(jetSql);
  const char* next = sql.c_str();
  while (next && *next) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    Check(sqlite3_prepare_v2(db_, next, -1, &statement, &tail));
    next = tail;
    if (!statement) continue;  // blanks or a comment
    int code;
    do {
      code = sqlite3_step(statement);
    } while (code == SQLITE_ROW);
    if (code != SQLITE_DONE) {
      std::string message = sqlite3_errmsg(db_);
      sqlite3_finalize(statement);
      RaiseDatabaseError(code, message);
    }
    sqlite3_finalize(statement);
  }
}

std::int64_t TJetConnection::LastInsertId() const {
  // Both this and Changes return 0 when no database is open.
  return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int TJetConnection::Changes() const {
  return db_ ? sqlite3_changes(db_) : 0;
}

void CreateJetDatabase(const std::string& localPath) {
  // O_EXCL: an existing file, even one created a moment ago by someone else, is never reused.
  const int fd = ::open(localPath.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) throw EDatabaseError(Quoted(localPath) + " exists already");
    throw EDatabaseError(Quoted(localPath) + " cannot be created: " + std::strerror(errno));
  }
  ::close(fd);
  sqlite3* db = nullptr;
  // The file now exists, so it is opened without SQLITE_OPEN_CREATE.
  int code = sqlite3_open_v2(localPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (code == SQLITE_OK) {
    // Writes the file header, so the new file is a database and not just an empty file.
    code = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  }
  std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  // sqlite3_close_v2 on a null handle does nothing, so this also covers a failed open.
  sqlite3_close_v2(db);
  if (code != SQLITE_OK) {
    std::error_code ignored;
    // Removes the file this call created, so a failed create leaves behind no empty file, which
    // Open would then reject as empty.
    std::filesystem::remove(localPath, ignored);
    throw EDatabaseError(Quoted(localPath) + " cannot be created: " + message);
  }
}

}  // namespace quenlar
