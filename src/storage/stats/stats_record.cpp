/*
 * Converts a statistics sample to and from its fixed 140-byte record by putting each field at a
 * constant offset, in little-endian order through PutLE and GetLE. EncodeStatsRecord starts from
 * an all-zero buffer, and DecodeStatsRecord reads the same offsets back, so the two stay inverse
 * only while both use the constants below. StatsRecordMarker and StatsRecordTime each read one
 * field, so callers such as the range search can test a record without decoding all of it.
 */
#include "storage/stats/stats_record.h"

#include "util/byte_order.h"

namespace quenlar {

namespace {

// Where the sample's fields lie; the in-memory order of the counts differs from the file's.
constexpr std::size_t kStorageUtilisation = 20;
constexpr std::size_t kServerStorageUtilisation = 21;
constexpr std::size_t kWksNT4 = 22;
constexpr std::size_t kSrvNT4 = 23;
constexpr std::size_t kWks2000 = 24;
constexpr std::size_t kSrv2000 = 25;
constexpr std::size_t kWksXP = 26;
constexpr std::size_t kSrv2003 = 27;
constexpr std::size_t kWksVista = 28;
constexpr std::size_t kSrv2008 = 29;
constexpr std::size_t kWks7 = 30;
// 31 .. 40 reserved
constexpr std::size_t kCPUx86 = 41;
// The single-byte group runs from byte 20 to byte 43, with 31 to 40 reserved, which gives the 24
// bytes of kStatsBytesCount.
constexpr std::size_t kCPUx64 = 42;
constexpr std::size_t kCPUIA64 = 43;
// The counts are uint16 values two bytes apart, starting at kStatsWordsOffset (44). The eight used
// ones end at byte 59, and the rest of the 16-word group plus the four reserved uint32 fill bytes
// 60 to 91.
constexpr std::size_t kComputerCount = 44;
constexpr std::size_t kComputersOnline = 46;
constexpr std::size_t kComputersLoggedOn = 48;
constexpr std::size_t kServerCount = 50;
constexpr std::size_t kVirtualCount = 52;
constexpr std::size_t kServersOnline = 54;
constexpr std::size_t kServersLoggedOn = 56;
constexpr std::size_t kAvgPing = 58;
// 60 .. 91 reserved
constexpr std::size_t kTotalStorageGB = 92;
// The floats lie four bytes apart, starting at kStatsSinglesOffset (92). Five are used, up to byte
// 111, and the remaining seven of the twelve reach byte 139.
constexpr std::size_t kServerStorageGB = 96;
constexpr std::size_t kTitleCount = 100;
constexpr std::size_t kInstallCount = 104;
constexpr std::size_t kScanDuration = 108;
// 112 .. 139 reserved

}  // namespace

TStatsRecordBytes EncodeStatsRecord(const TzsQuenlarServerStats& sample) {
  // The buffer is value-initialised to zero, so the reserved areas are written as zero, as the
  // layout requires.
  TStatsRecordBytes bytes{};
  std::uint8_t* at = bytes.data();
  const TzsDatabaseStats& db = sample.Database;
  PutLE<std::int64_t>(at + kStatsSequenceOffset, sample.SequenceNumber);
  PutLE<std::uint32_t>(at + kStatsMarkerOffset, sample.Marker);
  PutLE<double>(at + kStatsTimeOffset, sample.TimeStamp);
  at[kStorageUtilisation] = db.StorageUtilisationPerc;
  at[kServerStorageUtilisation] = db.ServerStorageUtilisationPerc;
  at[kWksNT4] = db.WksNT4Perc;
  at[kSrvNT4] = db.SrvNT4Perc;
  at[kWks2000] = db.Wks2000Perc;
  at[kSrv2000] = db.Srv2000Perc;
  at[kWksXP] = db.WksXPPerc;
  at[kSrv2003] = db.Srv2003Perc;
  at[kWksVista] = db.WksVistaPerc;
  at[kSrv2008] = db.Srv2008Perc;
  at[kWks7] = db.Wks7Perc;
  at[kCPUx86] = db.CPUx86Perc;
  at[kCPUx64] = db.CPUx64Perc;
  at[kCPUIA64] = db.CPUIA64Perc;
  PutLE<std::uint16_t>(at + kComputerCount, db.ComputerCount);
  PutLE<std::uint16_t>(at + kComputersOnline, db.ComputersOnline);
  PutLE<std::uint16_t>(at + kComputersLoggedOn, db.ComputersLoggedOn);
  PutLE<std::uint16_t>(at + kServerCount, db.ServerCount);
  PutLE<std::uint16_t>(at + kVirtualCount, db.VirtualCount);
  PutLE<std::uint16_t>(at + kServersOnline, db.ServersOnline);
  PutLE<std::uint16_t>(at + kServersLoggedOn, db.ServersLoggedOn);
  // The echo time comes from the sample itself, not from its database counts, but it is stored in
  // the same uint16 group.
  PutLE<std::uint16_t>(at + kAvgPing, sample.AvgPingMS);
  PutLE<float>(at + kTotalStorageGB, db.TotalStorageGB);
  PutLE<float>(at + kServerStorageGB, db.ServerStorageGB);
  PutLE<float>(at + kTitleCount, db.TitleCount);
  PutLE<float>(at + kInstallCount, db.InstallCount);
  PutLE<float>(at + kScanDuration, sample.ScanDurationDays);
  return bytes;
}

// Checks neither the marker nor the time stamp, and `at` must have 140 readable bytes. ReadRange
// checks the last record's marker before it decodes any record.
TzsQuenlarServerStats DecodeStatsRecord(const std::uint8_t* at) {
  TzsQuenlarServerStats sample;
  TzsDatabaseStats& db = sample.Database;
  sample.SequenceNumber = GetLE<std::int64_t>(at + kStatsSequenceOffset);
  sample.Marker = GetLE<std::uint32_t>(at + kStatsMarkerOffset);
  sample.TimeStamp = GetLE<double>(at + kStatsTimeOffset);
  db.StorageUtilisationPerc = at[kStorageUtilisation];
  db.ServerStorageUtilisationPerc = at[kServerStorageUtilisation];
  db.WksNT4Perc = at[kWksNT4];
  db.SrvNT4Perc = at[kSrvNT4];
  db.Wks2000Perc = at[kWks2000];
  db.Srv2000Perc = at[kSrv2000];
  db.WksXPPerc = at[kWksXP];
  db.Srv2003Perc = at[kSrv2003];
  db.WksVistaPerc = at[kWksVista];
  db.Srv2008Perc = at[kSrv2008];
  db.Wks7Perc = at[kWks7];
  db.CPUx86Perc = at[kCPUx86];
  db.CPUx64Perc = at[kCPUx64];
  db.CPUIA64Perc = at[kCPUIA64];
  db.ComputerCount = GetLE<std::uint16_t>(at + kComputerCount);
  db.ComputersOnline = GetLE<std::uint16_t>(at + kComputersOnline);
  db.ComputersLoggedOn = GetLE<std::uint16_t>(at + kComputersLoggedOn);
  db.ServerCount = GetLE<std::uint16_t>(at + kServerCount);
  db.VirtualCount = GetLE<std::uint16_t>(at + kVirtualCount);
  db.ServersOnline = GetLE<std::uint16_t>(at + kServersOnline);
  db.ServersLoggedOn = GetLE<std::uint16_t>(at + kServersLoggedOn);
  sample.AvgPingMS = GetLE<std::uint16_t>(at + kAvgPing);
  db.TotalStorageGB = GetLE<float>(at + kTotalStorageGB);
  db.ServerStorageGB = GetLE<float>(at + kServerStorageGB);
  db.TitleCount = GetLE<float>(at + kTitleCount);
  db.InstallCount = GetLE<float>(at + kInstallCount);
  sample.ScanDurationDays = GetLE<float>(at + kScanDuration);
  return sample;
}

// Reads only the four marker bytes, so a record's marker can be checked without building a sample.
std::uint32_t StatsRecordMarker(const std::uint8_t* record) {
  return GetLE<std::uint32_t>(record + kStatsMarkerOffset);
}

TDateTime StatsRecordTime(const std::uint8_t* record) {
  return GetLE<double>(record + kStatsTimeOffset);
}

}  // namespace quenlar
