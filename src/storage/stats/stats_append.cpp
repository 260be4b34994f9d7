/*
 * Appends one scan statistics sample to the statistics file. The sample is encoded to fixed-size
 * bytes and stamped with the record marker. The shared locked append then writes the sequence
 * number at offset 0 and returns it. The second overload takes the file operations, so tests can
 * substitute their own.
 */
#include <filesystem>

#include "platform/files/local_path.h"
#include "storage/record_file.h"
#include "storage/stats/stats_log.h"
#include "storage/stats/stats_record.h"
#include "util/byte_order.h"

namespace quenlar {

std::int64_t AppendStatsRecord(const TzsQuenlarServerStats& sample, const std::string& path) {
  return AppendStatsRecord(sample, path, PosixRecordFiles());
}

std::int64_t AppendStatsRecord(const TzsQuenlarServerStats& sample, const std::string& path,
                               TRecordFiles& files) {
  std::filesystem::path file;
  try {
    file = ToLocalPath(path);
  } catch (const Exception& error) {
    // A path that cannot be converted is reported as an open failure.
    throw EInOutError("Cannot open file \"" + path + "\". " + error.Message());
  }
  TStatsRecordBytes bytes = EncodeStatsRecord(sample);
  // The marker is set here whatever sample.Marker holds, since averaging refuses records that lack
  // it.
  PutLE<std::uint32_t>(bytes.data() + kStatsMarkerOffset, kStatsRecordMarker);
  static_assert(kStatsSequenceOffset == 0, "the shared append writes the sequence at offset 0");
  return record_file::AppendFixedRecord(files, file, bytes);
}

}  // namespace quenlar
