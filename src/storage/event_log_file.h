#pragma once
// File helpers of the event log beyond those every record file shares (storage/record_file.h):
// the whole-record copies of a truncation and an export.
#include <sys/types.h>

#include "storage/record_files.h"

namespace quenlar::event_log_detail {

// Copies `size` bytes from `offset` of `from` to the start of `to` (which may be `from`
// itself: the copy runs forward).
bool CopyRange(TRecordFiles& files, int from, off_t offset, off_t size, int to);

}  // namespace quenlar::event_log_detail
