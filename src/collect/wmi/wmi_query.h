#pragma once
// A WQL query as a read-only row set: open it, move over its rows, read typed fields by name.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "collect/wmi/wmi_field.h"
#include "collect/wmi/wmi_row_buffer.h"
#include "util/string_list.h"

namespace quenlar {

class TWmiConnection;

// ExecQuery flags of WMI: return at once, and forward-only enumeration.
constexpr int kWbemFlagReturnImmediately = 16;
constexpr int kWbemFlagForwardOnly = 32;

class TWmiQuery {
 public:
  TWmiQuery() = default;
  TWmiQuery(const TWmiQuery&) = delete;
  TWmiQuery& operator=(const TWmiQuery&) = delete;

  // The query text; changing it closes the query.
  const TStringList& WQL() const { return wql_; }
  void SetWQL(const std::string& text);
  void SetWQL(const TStringList& lines);

  // Not owned; must outlive the query's use. Changing it closes the query.
  TWmiConnection* Connection() const { return connection_; }
  void SetConnection(TWmiConnection* connection);

  bool Asynchronous() const { return asynchronous_; }
  void SetAsynchronous(bool asynchronous) { asynchronous_ = asynchronous; }
  // The flags WMI's ExecQuery is asked with: 48 when asynchronous, 32 otherwise. The
  // platform's query runs to completion either way, so they are informational.
  int QueryFlags() const;

  // Raises EWmiDatabaseError "WQL is not defined" / "Connection is not defined"; opens the
  // connection when it is closed; raises TWmiException for a failed WMI call or a property of
  // an unsupported type.
  void Open();
  void Close();
  bool Active() const { return active_; }
  void SetActive(bool active);

  // Navigation raises EWmiDatabaseError on a closed query. Next at the last row and Last set
  // Eof, the row stays readable.
  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const { return !active_ || eof_; }
  bool Bof() const { return !active_ || bof_; }
  bool IsEmpty() const { return !active_ || rows_.Count() == 0; }
  // Rows fetched so far; after Last, the number of rows.
  std::size_t RecordCount() const { return active_ ? rows_.Count() : 0; }
  std::size_t RecNo() const;  // 1-based; 0 for no row

  std::size_t FieldCount() const { return fields_.size(); }
  const TWmiField& Fields(std::size_t index) const { return fields_.at(index); }
  // nullptr / EWmiDatabaseError "Field '<name>' not found" for a field the result lacks.
  const TWmiField* FindField(const std::string& name) const;
  const TWmiField& FieldByName(const std::string& name) const;

 private:
  void CheckActive() const;

  TStringList wql_;
  TWmiConnection* connection_ = nullptr;
  bool asynchronous_ = true;
  bool active_ = false;
  bool eof_ = true;
  bool bof_ = true;
  TWmiRowBuffer rows_;
  std::vector<TWmiField> fields_;  // point into rows_
};

}  // namespace quenlar
