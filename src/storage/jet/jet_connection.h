#pragma once
// The inventory database is an SQLite file that speaks the Jet dialect: every statement text
// passes through the dialect adapter (jet_dialect.h) before SQLite sees it. A connection keeps
// its prepared statements, so a fixed statement text is translated and compiled once.
// One connection is used by one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/jet/database_error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quenlar {

// One compiled statement text and its parameter names; the connection owns it.
struct TJetStatement {
  using TParam = std::pair<std::string, int>;  // name without its ':' and its index
  sqlite3_stmt* handle = nullptr;
  std::vector<TParam> params;  // sorted by name without case
  bool inUse = false;
  bool cached = true;  // false: a private copy, finalized when released
  // The parameters called `name` (without case); an empty range when there is none.
  std::pair<const TParam*, const TParam*> FindParam(std::string_view name) const;
};

class TJetConnection {
 public:
  TJetConnection();
  ~TJetConnection();
  TJetConnection(const TJetConnection&) = delete;
  TJetConnection& operator=(const TJetConnection&) = delete;

  // Opens an existing database file for reading and writing. Raises EDatabaseError with a
  // message saying why when the file is missing, is not a database, cannot be written
  // (read-only file or folder) or is locked by another process; EDatabaseCorrupt when SQLite
  // finds it damaged. A file that is not a database is never written: its header is read
  // before SQLite may touch it, so an empty or foreign file stays as it was.
  void Open(const std::string& localPath);
  // Opens an existing database file as it is, for checks and copies: no journal mode, setting
  // or trial write is made, so a file that SQLite cannot use stays byte for byte as it was.
  // (SQLite itself still replays a journal a crashed writer left beside the file.)
  void OpenAsIs(const std::string& localPath);
  void Close();
  bool Connected() const { return db_ != nullptr; }
  const std::string& Path() const { return path_; }

  // Transactions as the original data layer offered them; they do not nest.
  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();  // never raises; a no-op outside a transaction
  bool InTransaction() const;

  // A cached prepared statement for a Jet statement text (translated on first use), reset and
  // with its bindings cleared. Raises EDatabaseError when the text does not compile. It is the
  // same statement a query with that text uses: for short, direct use.
  sqlite3_stmt* Prepare(const std::string& jetSql);
  // Runs a statement without parameters or rows (DDL of the upgrade scripts).
  void Execute(const std::string& jetSql);
  std::int64_t LastInsertId() const;
  int Changes() const;
  sqlite3* Handle() const { return db_; }
  // Raises EDatabaseError with SQLite's message for `code` (when it is an error).
  void Check(int code) const;
  // The first complaint of SQLite's quick integrity check; empty when the file passed it.
  // Raises EDatabaseCorrupt when the check cannot even read the file's structure.
  std::string QuickCheck();

  // For query objects: the statement for `jetSql`, reset and without bindings, reserved until
  // Release. When the cached one is reserved already, a private copy is compiled.
  TJetStatement* Acquire(const std::string& jetSql);
  void Release(TJetStatement* statement);
  // Changes on every Open and Close, so a query can tell that its statement is gone.
  std::uint64_t Generation() const { return generation_; }

 private:
  void OpenFile(const std::string& localPath, bool prepareForWork);
  struct TStatementCache;
  sqlite3* db_ = nullptr;
  std::string path_;
  std::unique_ptr<TStatementCache> cache_;
  std::uint64_t generation_ = 0;
};

// Raises the error class for SQLite's result `code`: EDatabaseCorrupt for a damaged file,
// EDatabaseError otherwise.
[[noreturn]] void RaiseDatabaseError(int code, const std::string& message);

// Creates a new, empty database file (the template maker and tests use it); raises when the file
// exists already.
void CreateJetDatabase(const std::string& localPath);

}  // namespace quenlar
