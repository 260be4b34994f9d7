#pragma once
// Rows of a forward-only WMI result, fetched one object at a time and all kept, so a query can
// move back, to its first row or to its last row.
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/wmi/wmi_object.h"

namespace quenlar {

class TWmiRowBuffer {
 public:
  // Yields the next object of the result, or nothing at its end.
  using TFetch = std::function<std::optional<TWmiObject>()>;

  TWmiRowBuffer() = default;
  // Fetches the first row.
  explicit TWmiRowBuffer(TFetch fetch);

  bool First();  // false for an empty result
  bool Next();   // false at the end: the last row stays current
  bool Prior();  // false at the first row
  bool Last();   // fetches every remaining row; false for an empty result

  // The current row, or nullptr for an empty result.
  const TWmiObject* Current() const;
  // Rows fetched so far; after Last, the number of rows.
  std::size_t Count() const { return rows_.size(); }
  std::size_t Index() const { return index_; }  // 0-based position of the current row

 private:
  bool FetchOne();

  TFetch fetch_;
  bool exhausted_ = true;
  std::vector<TWmiObject> rows_;
  std::size_t index_ = 0;
};

}  // namespace quenlar
