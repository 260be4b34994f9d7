/*
 * Runs a WQL query over a TWmiConnection and exposes the result as a row set. Open executes the
 * query in full, wraps the objects in a row buffer, builds fields from the first object and only
 * then marks the query active; Close discards both. Navigation moves the buffer and keeps the Eof
 * and Bof flags, and fields read whatever row the buffer holds.
 */
#include "collect/wmi/wmi_query.h"

#include <memory>

#include "collect/wmi/wmi_connection.h"
#include "collect/wmi/wmi_exception.h"
#include "collect/wmi/wmi_thread.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// Hands the objects of a completed query out one at a time, as WMI's enumerator would.
TWmiRowBuffer::TFetch Enumerate(std::vector<TWmiObject> objects) {
  // The objects and the cursor sit behind shared pointers, so every copy of the returned fetch
  // hands out from one list at one position; each object is moved out once.
  auto state = std::make_shared<std::vector<TWmiObject>>(std::move(objects));
  auto next = std::make_shared<std::size_t>(0);
  return [state, next]() -> std::optional<TWmiObject> {
    if (*next >= state->size()) return std::nullopt;
    return std::move((*state)[(*next)++]);
  };
}

}  // namespace

void TWmiQuery::SetWQL(const std::string& text) {
  // Closed first: the fields and rows belong to the old text.
  Close();
  wql_.SetText(text);
}

void TWmiQuery::SetWQL(const TStringList& lines) {
  Close();
  wql_.Assign(lines);
}

void TWmiQuery::SetConnection(TWmiConnection* connection) {
  if (connection == connection_) return;
  Close();
  connection_ = connection;
}

int TWmiQuery::QueryFlags() const {
  return asynchronous_ ? kWbemFlagReturnImmediately | kWbemFlagForwardOnly : kWbemFlagForwardOnly;
}

void TWmiQuery::Open() {
  if (active_) return;
  // Without the final line break: the lines are the query, the break is the list's.
  const std::string text = TrimRight(wql_.Text());
  if (Trim(text).empty()) throw EWmiDatabaseError("WQL is not defined");
  if (!connection_) throw EWmiDatabaseError("Connection is not defined");
  // An open connection is reused; opening may raise TWmiException.
  if (!connection_->Connected()) connection_->Open();

  EnsureWmiThreadSetUp();
  std::vector<TWmiObject> objects;
  try {
    objects = connection_->Services()->ExecQuery(text);
  } catch (const EWbemError& error) {
    RaiseWmiException(error);
  }

  TWmiRowBuffer rows(Enumerate(std::move(objects)));
  std::vector<TWmiField> fields;
  if (const TWmiObject* first = rows.Current()) {
    // Fields point at the member rows_, not the local buffer, so after the move below they read
    // the moved rows.
    for (const TWmiProperty& property : first->Properties) fields.emplace_back(property, &rows_);
  }
  // Only now: a property of an unsupported type leaves the query closed.
  rows_ = std::move(rows);
  fields_ = std::move(fields);
  active_ = true;
  bof_ = true;
  // An empty result opens with both Eof and Bof set.
  eof_ = rows_.Count() == 0;
}

void TWmiQuery::Close() {
  fields_.clear();
  rows_ = TWmiRowBuffer();
  active_ = false;
  eof_ = bof_ = true;
}

void TWmiQuery::SetActive(bool active) {
  if (active) {
    Open();
  } else {
    Close();
  }
}

void TWmiQuery::CheckActive() const {
  if (!active_) throw EWmiDatabaseError("Cannot perform this operation on a closed dataset");
}

void TWmiQuery::First() {
  CheckActive();
  // On an empty set First finds no row, so Eof stays true.
  eof_ = !rows_.First();
  bof_ = true;
}

void TWmiQuery::Next() {
  CheckActive();
  if (rows_.Next()) {
    bof_ = false;
  } else {
    eof_ = true;
  }
}

void TWmiQuery::Prior() {
  CheckActive();
  if (rows_.Prior()) {
    eof_ = false;
  } else {
    bof_ = true;
  }
}

void TWmiQuery::Last() {
  CheckActive();
  // Bof is set only when there is no last row, that is on an empty set.
  bof_ = !rows_.Last();
  eof_ = true;
}

std::size_t TWmiQuery::RecNo() const {
  // Index is 0-based, so the third row gives 3.
  return active_ && rows_.Count() > 0 ? rows_.Index() + 1 : 0;
}

const TWmiField* TWmiQuery::FindField(const std::string& name) const {
  for (const TWmiField& field : fields_) {
    if (SameText(field.Name(), name)) return &field;
  }
  return nullptr;
}

const TWmiField& TWmiQuery::FieldByName(const std::string& name) const {
  CheckActive();
  if (const TWmiField* field = FindField(name)) return *field;
  throw EWmiDatabaseError("Field '" + name + "' not found");
}

}  // namespace quenlar
