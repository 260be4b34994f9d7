/*
 * Keeps every row pulled from a forward-only fetch function, so a cursor can step back or jump to
 * either end. Next fetches only when it moves past the last cached row, and Last drains the rest
 * of the result.
 */
#include "collect/wmi/wmi_row_buffer.h"

namespace quenlar {

// An empty fetch function makes the buffer start exhausted, so FetchOne never calls it and the
// buffer stays empty.
TWmiRowBuffer::TWmiRowBuffer(TFetch fetch) : fetch_(std::move(fetch)), exhausted_(!fetch_) {
  FetchOne();
}

bool TWmiRowBuffer::FetchOne() {
  if (exhausted_) return false;
  std::optional<TWmiObject> row = fetch_();
  if (!row) {
    exhausted_ = true;
    fetch_ = nullptr;  // the enumerator is done with: release what it holds
    return false;
  }
  rows_.push_back(std::move(*row));
  return true;
}

bool TWmiRowBuffer::First() {
  index_ = 0;
  return !rows_.empty();
}

bool TWmiRowBuffer::Next() {
  if (rows_.empty()) return false;
  if (index_ + 1 >= rows_.size() && !FetchOne()) return false;
  ++index_;
  return true;
}

bool TWmiRowBuffer::Prior() {
  if (index_ == 0) return false;
  --index_;
  return true;
}

bool TWmiRowBuffer::Last() {
  while (FetchOne()) {
  }
  if (rows_.empty()) return false;
  index_ = rows_.size() - 1;
  return true;
}

const TWmiObject* TWmiRowBuffer::Current() const {
  return rows_.empty() ? nullptr : &rows_[index_];
}

}  // namespace quenlar
