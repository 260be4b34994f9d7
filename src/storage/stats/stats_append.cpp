#include <filesystem>

#include "platform/files/local_path.h"
#include "storage/record_file.h"
#include "storage/stats/stats_log.h"
#include "storage/stats/stats_record.h"
#include "util/byte_order.h"

namespace quenlar {

std::int64_t AppendStatsRecord(const TzsQuenlarServerStats& sample, const std::string& path) {
  std::filesystem::path file;
  try {
    file = ToLocalPath(path);
  } catch (const Exception& error) {
    throw EInOutError("Cannot open file \"" + path + "\". " + error.Message());
  }
  TStatsRecordBytes bytes = EncodeStatsRecord(sample);
  PutLE<std::uint32_t>(bytes.data() + kStatsMarkerOffset, kStatsRecordMarker);
  static_assert(kStatsSequenceOffset == 0, "the shared append writes the sequence at offset 0");
  return record_file::AppendFixedRecord(file, bytes);
}

}  // namespace quenlar
