#pragma once
// The address filter of the detail workers: a list of IPv4 ranges and a mode. In include mode
// only addresses inside some range may be contacted, in exclude mode only addresses outside
// every range.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "util/exception.h"
#include "util/string_list.h"

namespace quenlar {

QUENLAR_DECLARE_EXCEPTION(EZIPRangesError, Exception);

// Both ends are host-order numbers (the first octet most significant), so ranges compare as
// unsigned numbers across 128.0.0.0.
struct TZIPRange {
  std::uint32_t StartIP = 0;
  std::uint32_t EndIP = 0;
};

// Thread-safe: the workers test addresses concurrently while the owner may load the list.
class TZIPRanges {
 public:
  // "START-END", split at the first "-", both sides trimmed; each side is an address in a
  // form the classic parser accepts. Raises EZIPRangesError with the filter's own message on
  // bad text or when the end is lower than the start.
  void Add(std::string_view text);
  // Clears, then adds every entry in order; the first bad entry raises and keeps the ranges
  // added before it.
  void LoadFromList(const TStringList& list);
  void Clear();
  // Replaces the contents of `list` with the range texts ("START-END" as trimmed).
  void GetRanges(TStringList& list) const;
  std::size_t Count() const;
  TZIPRange Range(std::size_t index) const;

  bool Include() const;
  void SetInclude(bool include);

  // The verdict for one address text (true = may be contacted). Text that does not parse is
  // tested as 255.255.255.255. Never raises.
  bool IsInRange(std::string_view address) const;

 private:
  struct TEntry {
    std::string text;
    TZIPRange range;
  };

  mutable std::recursive_mutex lock_;
  std::vector<TEntry> entries_;
  bool include_ = false;
};

}  // namespace quenlar
