/*
 * Copies a byte range from one record file into another in fixed chunks. It reads at the source
 * offset and writes from the start of the target.
 */
#include "storage/event_log_file.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "storage/event_log_constants.h"

namespace quenlar::event_log_detail {

bool CopyRange(TRecordFiles& files, int from, off_t offset, off_t size, int to) {
  // Whole records per chunk, so an interrupted copy never splits one.
  std::vector<char> buffer(1900 * kEventRecordSize);
  off_t written = 0;
  // Returns false at the first failed read or write, leaving a partial target. For example, 3000
  // records copy as 1900 and then 1100.
  while (written < size) {
    auto chunk = static_cast<std::size_t>(
        std::min<off_t>(size - written, static_cast<off_t>(buffer.size())));
    if (!files.ReadAt(from, buffer.data(), chunk, offset + written)) return false;
    if (!files.WriteAt(to, buffer.data(), chunk, written)) return false;
    written += static_cast<off_t>(chunk);
  }
  return true;
}

}  // namespace quenlar::event_log_detail
