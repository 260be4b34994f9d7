#include <cstdint>
#include <sstream>
#include <string>

#include "stats_test_util.h"
#include "storage/stats/stats_record.h"

namespace quenlar {
namespace {

// Bytes from a text of hex pairs; spaces and line breaks are ignored.
std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
  return bytes;
}

// Every field holds a value no other field holds, so a field at the wrong offset shows.
TzsQuenlarServerStats DistinctSample() {
  TzsQuenlarServerStats sample;
  sample.SequenceNumber = 0x0102030405060708;
  sample.Marker = 0xF0F0F0F0u;
  sample.TimeStamp = 40000.5;
  TzsDatabaseStats& db = sample.Database;
  db.StorageUtilisationPerc = 0x01;
  db.ServerStorageUtilisationPerc = 0x02;
  db.WksNT4Perc = 0x03;
  db.SrvNT4Perc = 0x04;
  db.Wks2000Perc = 0x05;
  db.Srv2000Perc = 0x06;
  db.WksXPPerc = 0x07;
  db.Srv2003Perc = 0x08;
  db.WksVistaPerc = 0x09;
  db.Srv2008Perc = 0x0A;
  db.Wks7Perc = 0x0B;
  db.CPUx86Perc = 0x0C;
  db.CPUx64Perc = 0x0D;
  db.CPUIA64Perc = 0x0E;
  db.ComputerCount = 0x1112;
  db.ComputersOnline = 0x1314;
  db.ServersOnline = 0x1516;
  db.ComputersLoggedOn = 0x1718;
  db.ServersLoggedOn = 0x191A;
  db.ServerCount = 0x1B1C;
  db.VirtualCount = 0x1D1E;
  sample.AvgPingMS = 0x1F20;
  db.TotalStorageGB = 1.0f;
  db.ServerStorageGB = 2.0f;
  db.TitleCount = 3.0f;
  db.InstallCount = 4.0f;
  sample.ScanDurationDays = 0.5f;
  return sample;
}

const std::vector<std::uint8_t> kDistinctRecord = Hex(
    // 0: sequence number, 8: marker, 12: time stamp 40000.5
    "08 07 06 05 04 03 02 01  f0 f0 f0 f0  00 00 00 00 10 88 e3 40 "
    // 20: utilisations, shares of NT4 .. Windows 7
    "01 02 03 04 05 06 07 08 09 0a 0b "
    // 31: reserved
    "00 00 00 00 00 00 00 00 00 00 "
    // 41: processor shares
    "0c 0d 0e "
    // 44: computers, online, logged on, servers, virtual, servers online, servers logged on
    "12 11  14 13  18 17  1c 1b  1e 1d  16 15  1a 19 "
    // 58: echo time
    "20 1f "
    // 60: eight reserved 16-bit values, 76: four reserved 32-bit values
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    // 92: storage GB, server storage GB, titles, installs (1, 2, 3, 4), 108: duration 0.5
    "00 00 80 3f  00 00 00 40  00 00 40 40  00 00 80 40  00 00 00 3f "
    // 112: seven reserved singles
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ");

TEST(StatsRecordTest, EncodesEveryFieldAtItsOffset) {
  ASSERT_EQ(kDistinctRecord.size(), kStatsRecordSize);
  const TStatsRecordBytes bytes = EncodeStatsRecord(DistinctSample());
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), kDistinctRecord);
}

TEST(StatsRecordTest, DecodesTheRecordBackToTheSample) {
  EXPECT_EQ(DecodeStatsRecord(kDistinctRecord.data()), DistinctSample());
  EXPECT_EQ(StatsRecordMarker(kDistinctRecord.data()), kStatsRecordMarker);
  EXPECT_EQ(StatsRecordTime(kDistinctRecord.data()), 40000.5);
}

TEST(StatsRecordTest, DecodingIgnoresTheReservedAreas) {
  std::vector<std::uint8_t> bytes = kDistinctRecord;
  for (std::size_t at : {31u, 40u, 60u, 75u, 76u, 91u, 112u, 139u}) bytes[at] = 0xEE;
  EXPECT_EQ(DecodeStatsRecord(bytes.data()), DistinctSample());
}

TEST(StatsRecordTest, RoundTripKeepsExtremeValues) {
  TzsQuenlarServerStats sample;
  sample.SequenceNumber = -1;
  sample.TimeStamp = -693593.75;
  sample.Database.ComputerCount = 0xFFFF;
  sample.Database.CPUIA64Perc = 0xFF;
  sample.Database.InstallCount = -0.0f;
  sample.ScanDurationDays = 3.4e38f;
  const TStatsRecordBytes bytes = EncodeStatsRecord(sample);
  EXPECT_EQ(DecodeStatsRecord(bytes.data()), sample);
}

}  // namespace
}  // namespace quenlar
