#pragma once
// A query over one connection, shaped like the original data layer's query object: set the
// statement text, bind parameters by name, then either open it (rows) or execute it.
// Parameter names match without case; binding a name the statement does not contain is
// skipped, and a parameter left unbound is NULL.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/jet/jet_connection.h"
#include "util/date_time.h"

namespace quenlar {

class TJetQuery {
 public:
  explicit TJetQuery(TJetConnection& connection);
  ~TJetQuery();
  TJetQuery(const TJetQuery&) = delete;
  TJetQuery& operator=(const TJetQuery&) = delete;

  void SetSQL(const std::string& jetSql);  // closes the query and clears the bindings
  const std::string& SQL() const { return sql_; }
  bool HasParam(const std::string& name);

  void SetString(const std::string& name, const std::string& value);
  void SetInteger(const std::string& name, std::int64_t value);
  void SetFloat(const std::string& name, double value);
  void SetDateTime(const std::string& name, TDateTime value);
  void SetBool(const std::string& name, bool value);  // Jet's true is -1
  void SetNull(const std::string& name);

  // Runs a statement that returns rows and positions on the first row.
  void Open();
  bool Eof() const { return eof_; }
  void Next();
  // Runs a statement without rows; returns the number of rows changed.
  int ExecSQL();
  void Close();  // releases the statement; the text and bindings stay until SetSQL

  // Fields of the current row by name (without case). NULL reads as 0, 0.0, "" or false.
  bool FieldExists(const std::string& name) const;
  bool IsNull(const std::string& name) const;
  std::int64_t AsInteger(const std::string& name) const;
  double AsFloat(const std::string& name) const;
  std::string AsString(const std::string& name) const;
  bool AsBool(const std::string& name) const;  // any non-zero value is true

 private:
  int Column(const std::string& name) const;  // raises EDatabaseError naming a missing field
  int Param(const std::string& name);         // 0 when absent
  void EnsurePrepared();
  void Step();
  // Prepares, stops a running statement and calls bind(index) for every parameter `name`.
  template <typename TBind>
  void BindAll(const std::string& name, TBind bind);
  void LoadColumns();
  void RequireRow(const std::string& name) const;

  TJetStatement* handle_ = nullptr;
  std::uint64_t generation_ = 0;

  TJetConnection& connection_;
  std::string sql_;
  sqlite3_stmt* statement_ = nullptr;
  std::vector<std::string> columns_;
  bool eof_ = true;
};

}  // namespace quenlar
