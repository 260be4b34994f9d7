/*
 * Runs one SQLite prepared statement that is borrowed from a TJetConnection, and remembers which
 * session of the connection it came from by storing the connection's generation beside the handle.
 * SetSQL only records the text. EnsurePrepared acquires the statement lazily on the first
 * parameter lookup, bind, Open or ExecSQL, and acquires it again once the connection's generation
 * has moved on. Open steps to the first row and takes the column names, and Next steps further.
 * Step resets the statement as soon as it reports done or an error, so afterwards eof_ is the only
 * trace of the read. The field readers find a column by name and refuse to read when there is no
 * current row.
 */
#include "storage/jet/jet_query.h"

#include <sqlite3.h>

#include "util/rounding.h"
#include "util/string_utils.h"

namespace quenlar {

TJetQuery::TJetQuery(TJetConnection& connection) : connection_(connection) {}

TJetQuery::~TJetQuery() {
  // The handle goes back to the connection only if it belongs to the current generation; a handle
  // from an earlier session is left alone.
  if (handle_ && generation_ == connection_.Generation()) connection_.Release(handle_);
}

void TJetQuery::SetSQL(const std::string& jetSql) {
  Close();
  const bool live = handle_ && generation_ == connection_.Generation();
  // Close has already reset the statement just above, so clearing the bindings is all that a reuse
  // needs.
  if (live && jetSql == sql_) {
    // The same text again: keep the statement, forget the bindings.
    sqlite3_clear_bindings(statement_);
    return;
  }
  // Any other text gives the old statement back, and EnsurePrepared acquires one for the new text
  // on its next use.
  if (live) connection_.Release(handle_);
  handle_ = nullptr;
  statement_ = nullptr;
  sql_ = jetSql;
}

void TJetQuery::EnsurePrepared() {
  if (handle_ && generation_ == connection_.Generation()) return;
  // A statement of an earlier session of the connection is gone with it.
  handle_ = nullptr;
  statement_ = nullptr;
  if (!connection_.Connected()) throw EDatabaseError("The database is not open");
  handle_ = connection_.Acquire(sql_);
  // Every later use compares this generation with the connection's to tell whether statement_
  // still exists.
  generation_ = connection_.Generation();
  statement_ = handle_->handle;
}

bool TJetQuery::HasParam(const std::string& name) {
  // SQLite parameter indexes start at 1, so the 0 that Param returns for an absent name never
  // names a real parameter. This call prepares the statement.
  return Param(name) != 0;
}

int TJetQuery::Param(const std::string& name) {
  EnsurePrepared();
  // FindParam yields a range because one name may occur several times; only the first index is
  // reported here.
  auto [first, last] = handle_->FindParam(name);
  return first == last ? 0 : first->second;
}

template <typename TBind>
void TJetQuery::BindAll(const std::string& name, TBind bind) {
  EnsurePrepared();
  auto [first, last] = handle_->FindParam(name);
  if (first == last) return;
  // SQLite rejects binding on a statement that has been stepped and not reset, so a running read
  // is reset first and ends with eof_ set.
  if (sqlite3_stmt_busy(statement_)) {
    sqlite3_reset(statement_);
    eof_ = true;
  }
  // Each occurrence of the name receives the same value.
  for (auto* param = first; param != last; ++param) connection_.Check(bind(param->second));
}

void TJetQuery::SetString(const std::string& name, const std::string& value) {
  BindAll(name, [&](int index) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so `value` need not outlive the call.
    return sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                             SQLITE_TRANSIENT);
  });
}

void TJetQuery::SetInteger(const std::string& name, std::int64_t value) {
  BindAll(name, [&](int index) { return sqlite3_bind_int64(statement_, index, value); });
}

void TJetQuery::SetFloat(const std::string& name, double value) {
  BindAll(name, [&](int index) { return sqlite3_bind_double(statement_, index, value); });
}

void TJetQuery::SetDateTime(const std::string& name, TDateTime value) {
  // The date-time is bound through SetFloat, so it is stored as a REAL.
  SetFloat(name, value);
}

void TJetQuery::SetBool(const std::string& name, bool value) {
  // True is bound as Jet's -1; AsBool reads any non-zero value as true, so both -1 and 1 read back
  // as true.
  SetInteger(name, value ? -1 : 0);
}

void TJetQuery::SetNull(const std::string& name) {
  BindAll(name, [&](int index) { return sqlite3_bind_null(statement_, index); });
}

void TJetQuery::Step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) {
    eof_ = false;
    return;
  }
  eof_ = true;
  if (code == SQLITE_DONE) {
    // Ends the read at once; the bindings stay.
    sqlite3_reset(statement_);
    return;
  }
  // The message is copied before the reset, because the reset can replace the connection's error
  // text.
  std::string message = sqlite3_errmsg(connection_.Handle());
  sqlite3_reset(statement_);
  RaiseDatabaseError(code, message);
}

void TJetQuery::Open() {
  EnsurePrepared();
  // A statement left partway through a read is reset, so Open always starts at the first row.
  if (sqlite3_stmt_busy(statement_)) sqlite3_reset(statement_);
  Step();
  // Column names are loaded even when no row came back, so FieldExists still answers for an empty
  // result.
  LoadColumns();
}

void TJetQuery::Next() {
  if (eof_) return;
  Step();
}

int TJetQuery::ExecSQL() {
  EnsurePrepared();
  if (sqlite3_stmt_busy(statement_)) sqlite3_reset(statement_);
  // The column list is emptied so that field reads after ExecSQL report the field as not found
  // instead of using the names from an earlier Open.
  columns_.clear();
  int code;
  // Any rows the statement yields are stepped through and discarded until it finishes.
  do {
    code = sqlite3_step(statement_);
  } while (code == SQLITE_ROW);
  eof_ = true;
  if (code != SQLITE_DONE) {
    std::string message = sqlite3_errmsg(connection_.Handle());
    sqlite3_reset(statement_);
    RaiseDatabaseError(code, message);
  }
  const int changes = connection_.Changes();
  sqlite3_reset(statement_);
  return changes;
}

void TJetQuery::Close() {
  eof_ = true;
  // Only a statement of the current generation is reset; one from an earlier session is not
  // touched.
  if (statement_ && generation_ == connection_.Generation()) sqlite3_reset(statement_);
}

void TJetQuery::LoadColumns() {
  const int count = sqlite3_column_count(statement_);
  columns_.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(statement_, i);
    // A null name is stored as an empty string.
    columns_[static_cast<std::size_t>(i)].assign(name ? name : "");
  }
}

bool TJetQuery::FieldExists(const std::string& name) const {
  for (const std::string& column : columns_) {
    if (SameText(column, name)) return true;
  }
  return false;
}

int TJetQuery::Column(const std::string& name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (SameText(columns_[i], name)) {
      // The name is checked first, so an unknown field raises "not found" even when there is no
      // row.
      RequireRow(name);
      return static_cast<int>(i);
    }
  }
  throw EDatabaseError("Field '" + name + "' not found");
}

void TJetQuery::RequireRow(const std::string& name) const {
  // A statement that was never prepared, or one from an earlier session, counts as having no row.
  if (eof_ || !statement_ || generation_ != connection_.Generation()) {
    throw EDatabaseError("Field '" + name + "': there is no current row");
  }
}

bool TJetQuery::IsNull(const std::string& name) const {
  return sqlite3_column_type(statement_, Column(name)) == SQLITE_NULL;
}

std::int64_t TJetQuery::AsInteger(const std::string& name) const {
  const int column = Column(name);
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_NULL:
      return 0;
    case SQLITE_FLOAT:
      // Floats, and text that parses as a number, go through RoundHalfEven; text that does not
      // parse reads as 0.
      return RoundHalfEven(sqlite3_column_double(statement_, column));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
      double value = 0;
      return TryStrToFloat(text ? text : "", value) ? RoundHalfEven(value) : 0;
    }
    default:
      return sqlite3_column_int64(statement_, column);
  }
}

double TJetQuery::AsFloat(const std::string& name) const {
  const int column = Column(name);
  if (sqlite3_column_type(statement_, column) == SQLITE_TEXT) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // Text that does not parse as a number reads as the default 0.
    return StrToFloatDef(text ? text : "", 0);
  }
  return sqlite3_column_double(statement_, column);  // NULL reads as 0.0
}

std::string TJetQuery::AsString(const std::string& name) const {
  const int column = Column(name);
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_FLOAT:
      // SQLite writes 1.0 for a whole number; the original data layer wrote 1.
      return FloatToStrG(sqlite3_column_double(statement_, column));
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
      // The byte count is taken after the text, so a value with an embedded NUL is returned whole.
      const int size = sqlite3_column_bytes(statement_, column);
      return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
    }
  }
}

bool TJetQuery::AsBool(const std::string& name) const {
  const int column = Column(name);
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_NULL:
      return false;
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement_, column) != 0.0;
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
      std::string_view value = text ? text : "";
      double number = 0;
      // Numeric text counts by its value, so "-1" is true and "0" is false; any other text is true
      // only for the three listed words.
      if (TryStrToFloat(value, number)) return number != 0.0;
      return SameText(value, "true") || SameText(value, "yes") || SameText(value, "on");
    }
    default:
      // Integers are true when non-zero, so Jet's -1 and SQLite's 1 both read as true.
      return sqlite3_column_int64(statement_, column) != 0;
  }
}

}  // namespace quenlar
