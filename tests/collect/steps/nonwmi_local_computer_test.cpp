// The non-WMI machine step on this computer: its server information, address, drive and the
// registry under the test's machine root.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "collect/steps/nonwmi_steps.h"
#include "inventory/machine_info_conversions.h"
#include "platform/registry/registry.h"
#include "platform/system/computer_name.h"

namespace quenlar {
namespace {

TEST(NonWmiLocalComputer, ReadsThisComputersOwnState) {
  const std::optional<std::string> name = GetLocalComputerName();
  ASSERT_TRUE(name.has_value());
  ImportRegistryText(
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0]\n"
      "\"~MHz\"=dword:00000a28\n\"Identifier\"=\"Intel64 Family 6\"\n"
      "\"VendorIdentifier\"=\"GenuineIntel\"\n\"ProcessorNameString\"=\"Local CPU\"\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\n"
      "\"CurrentBuildNumber\"=\"6\"\n",
      "local.reg");
  TMachineInfoRec_QS2 rec;
  TCollectionTarget target{*name, rec, nullptr};
  NonWMI_MachineInfo(target);
  EXPECT_EQ(rec.PlatformID, kPlatformNT);
  EXPECT_TRUE(rec.IsOnline);
  EXPECT_GT(rec.LastHWUpdate, 0);
  EXPECT_NE(StrToIP(rec.IPAddressText), 0xFFFFFFFFu) << rec.IPAddressText;
  EXPECT_EQ(rec.NetworkInfoIP, StrToIP(rec.IPAddressText));
  EXPECT_EQ(rec.OSCurrentBuildNumber, "6");
  ASSERT_EQ(rec.CPUs.size(), 1u);
  EXPECT_EQ(rec.CPUs[0].MHz, 2600);
  EXPECT_EQ(rec.CPUs[0].ProcessorNameString, "Local CPU");
  // The local computer's drive C: is the file system of its root.
  ASSERT_FALSE(rec.Drives.empty());
  EXPECT_EQ(rec.Drives[0].DriveLetter, "C:");
  EXPECT_FALSE(rec.Drives[0].IsRemovable);
  EXPECT_GT(rec.Drives[0].SizeMB, 0);
}

}  // namespace
}  // namespace quenlar
