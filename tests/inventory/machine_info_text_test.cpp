// The record as "Field = value" lines: names as the record has them, drives and processors
// numbered, date-times, addresses in dotted form from network byte order, and bits in hex.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "inventory/machine_info_text.h"

namespace quenlar {
namespace {

TEST(MachineInfoTextTest, EveryFieldUnderItsName) {
  TMachineInfoRec_QS2 rec;
  rec.ComputerName = "PC7";
  rec.IsOnline = true;
  rec.sv101Type = 0x9003;
  rec.NetworkInfoIP = 0x0700017F;  // 127.1.0.7, first octet in the lowest byte
  rec.NetworkInfoMAC = 0x001A2B3C4D5E;
  rec.LastOnline = EncodeDateTime(2026, 12, 13, 7, 5, 9, 0);
  rec.Drives = {{"", "C:", 1000, 50, 2000, false, 0}, {"", "D:", 0, 100, 0, true, 0}};
  rec.CPUs = {{2400, "x86 Family 6", "GenuineIntel", "Core 2", 0x3FFF}};
  rec.CluNodeNames = {"N1", "N2"};
  std::map<std::string, std::string> fields;
  for (const auto& [name, value] : MachineInfoFields(rec)) {
    EXPECT_TRUE(fields.emplace(name, value).second) << name << " given twice";
  }
  const std::map<std::string, std::string> expected = {
      {"ComputerName", "PC7"},
      {"IsOnline", "True"},
      {"IsLoggedOn", "False"},
      {"sv101Type", "0x00009003"},
      {"NetworkInfoIP", "127.1.0.7"},
      {"NetworkInfoMAC", "0x001A2B3C4D5E"},
      {"LastOnline", "2026-12-13 07:05:09"},
      {"LastHWUpdate", ""},
      {"Drives[0].DriveLetter", "C:"},
      {"Drives[0].SizeMB", "2000"},
      {"Drives[0].FreeMB", "1000"},
      {"Drives[0].FreePerc", "50"},
      {"Drives[1].IsRemovable", "True"},
      {"CPUs[0].MHz", "2400"},
      {"CPUs[0].FeatureSet", "0x00003FFF"},
      {"CluNodeNames[1]", "N2"},
  };
  for (const auto& [name, value] : expected) {
    ASSERT_TRUE(fields.count(name)) << name;
    EXPECT_EQ(fields.at(name), value) << name;
  }
  EXPECT_EQ(fields.count("SoftwareList"), 0u);
  EXPECT_EQ(fields.count("Drives[2].SizeMB"), 0u);
}

}  // namespace
}  // namespace quenlar
