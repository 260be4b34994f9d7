/*
 * Checks the plain-data inventory records. A default TMachineInfoRec_QS2, TDriveInfoRec_QS2 or
 * TCPUInfoRec_QS2 starts with zero numbers, false flags and empty strings and lists. The field
 * types are fixed at compile time. Copying a record copies its nested vectors, so the copy can
 * change on its own.
 */
#include "inventory/machine_info.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace quenlar {
namespace {

TEST(MachineInfoRecTest, StartsZeroAndEmpty) {
  const TMachineInfoRec_QS2 info;
  EXPECT_EQ(info.Reserved1, 0);
  EXPECT_FALSE(info.IsOnline);
  EXPECT_TRUE(info.ComputerName.empty());
  EXPECT_EQ(info.CPUAchitecture, 0);
  EXPECT_EQ(info.ChassisType, 0);
  EXPECT_EQ(info.PlatformID, 0);
  EXPECT_EQ(info.sv101Type, 0u);
  EXPECT_EQ(info.NetworkInfoIP, 0u);
  EXPECT_EQ(info.NetworkInfoMAC, 0);  // not "no address": an unfilled record is all zero
  EXPECT_EQ(info.OSInstallDate, 0.0);
  EXPECT_EQ(info.ReservedTime2, 0.0);
  EXPECT_TRUE(info.Drives.empty());
  EXPECT_TRUE(info.CPUs.empty());
  EXPECT_TRUE(info.CluNodeNames.empty());
  EXPECT_TRUE(info.SoftwareList.empty());
  // Default construction and value initialisation must give equal records under operator==.
  EXPECT_EQ(info, TMachineInfoRec_QS2{});
}

TEST(MachineInfoRecTest, FieldTypes) {
  using R = TMachineInfoRec_QS2;
  // A wrong type stops the build instead of failing a run; SUCCEED only gives the test a body that
  // reports.
  static_assert(std::is_same_v<decltype(R::CPUAchitecture), std::uint8_t>);
  static_assert(std::is_same_v<decltype(R::ChassisType), std::uint8_t>);
  static_assert(std::is_same_v<decltype(R::sv101Type), std::uint32_t>);
  static_assert(std::is_same_v<decltype(R::NetworkInfoIP), std::uint32_t>);
  static_assert(std::is_same_v<decltype(R::NetworkInfoMAC), std::int64_t>);
  static_assert(std::is_same_v<decltype(R::LastBootTime), TDateTime>);
  static_assert(std::is_same_v<decltype(R::Drives), std::vector<TDriveInfoRec_QS2>>);
  static_assert(std::is_same_v<decltype(R::CluNodeNames), std::vector<std::string>>);
  static_assert(std::is_same_v<decltype(TDriveInfoRec_QS2::FreeMB), std::int64_t>);
  static_assert(std::is_same_v<decltype(TCPUInfoRec_QS2::MHz), std::int32_t>);
  SUCCEED();
}

TEST(MachineInfoRecTest, CopiesAreIndependent) {
  TMachineInfoRec_QS2 original;
  original.ComputerName = "PC-01";
  // Designated initialisers must follow the members' declaration order, so reordering the record's
  // fields breaks these lines.
  original.Drives.push_back({.DriveLetter = "C:", .FreeMB = 100, .FreePerc = 10, .SizeMB = 1000});
  original.CPUs.push_back({.MHz = 2400, .VendorID = "GenuineIntel"});
  original.CluNodeNames = {"NODE1", "NODE2"};

  TMachineInfoRec_QS2 copy = original;
  copy.ComputerName = "PC-02";
  copy.Drives[0].FreeMB = 5;
  copy.CPUs[0].MHz = 1866;
  copy.CluNodeNames.push_back("NODE3");

  EXPECT_EQ(original.ComputerName, "PC-01");
  EXPECT_EQ(original.Drives[0].FreeMB, 100);
  EXPECT_EQ(original.CPUs[0].MHz, 2400);
  EXPECT_EQ(original.CluNodeNames.size(), 2u);
  // The changed copy must also compare unequal, so operator== sees the changes to names and nested
  // vectors.
  EXPECT_NE(copy, original);
}

TEST(MachineInfoRecTest, DriveAndCpuStartZero) {
  const TDriveInfoRec_QS2 drive;
  EXPECT_TRUE(drive.DriveLetter.empty());
  EXPECT_EQ(drive.FreeMB, 0);
  EXPECT_EQ(drive.FreePerc, 0);
  EXPECT_EQ(drive.SizeMB, 0);
  EXPECT_FALSE(drive.IsRemovable);
  const TCPUInfoRec_QS2 cpu;
  EXPECT_EQ(cpu.MHz, 0);
  EXPECT_EQ(cpu.FeatureSet, 0);
  EXPECT_TRUE(cpu.ProcessorNameString.empty());
}

}  // namespace
}  // namespace quenlar
