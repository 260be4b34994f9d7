// The processor and disk readers on hosts with many, odd or unreadable entries.
#include <gtest/gtest.h>

#include <string>

#include "collect/steps/nonwmi_steps.h"
#include "nonwmi_test_lab.h"

namespace quenlar {
namespace {

std::string HostWithProcessors(int count) {
  std::string text =
      "[Host]\nname = BIGIRON\ndomain = DEMO\naddress = 127.1.0.40\n\n"
      "[Server]\nplatform_id = 500\nversion_major = 6\nversion_minor = 1\ntype = 0x9003\n";
  for (int n = 0; n < count; ++n) {
    text += "\n[Processor." + std::to_string(n) + "]\nname = CPU " + std::to_string(n) +
            "\nvendor = GenuineIntel\nidentifier = x86 Family 6\nmhz = 2394\n";
  }
  return text;
}

// Sixty-four processor keys are written, but the reader stores at most 63 entries while Count
// still reports every key. The expected 2400 for a host clock of 2394 MHz shows that the reader
// does not pass the value through unchanged.
TEST(NonWmiProcessorInfo, StoresAtMost63OfTheTablesEntries) {
  TNonWmiLab lab;
  lab.Write("hosts/BIGIRON.ini", HostWithProcessors(64));
  lab.Start();
  const TProcessorInfo info = GetProcessorInfo("BIGIRON");
  EXPECT_EQ(info.Count, 64);
  EXPECT_EQ(info.CPUs[0].ProcessorNameString, "CPU 0");
  EXPECT_EQ(info.CPUs[0].MHz, 2400);
  // Keys are listed in name order, as Windows lists them: "0", "1", "10" … "8", "9"; the last
  // key listed takes no entry.
  EXPECT_EQ(info.CPUs[2].ProcessorNameString, "CPU 10");
  EXPECT_EQ(info.CPUs[62].ProcessorNameString, "CPU 8");
  // In name order the 64 keys run 0, 1, 10–19, 2, 20–29, … 6, 60–63, 7, 8, 9. That puts "CPU 8" at
  // index 62, and the last key, "9", leaves slot 63 as a default record.
  EXPECT_EQ(info.CPUs[63], TCPUInfoRec_QS2{});
}

TEST(NonWmiProcessorInfo, SkipsAProcessorKeyThatCannotBeRead) {
  TNonWmiLab lab;
  // The [Overrides] entry names a .reg file in the host's BIGIRON.d folder, whose edits change the
  // processor keys the host file describes; "=-" removes a value.
  lab.Write("hosts/BIGIRON.ini", HostWithProcessors(3) + "\n[Overrides]\nreg = cpu.reg\n");
  // Processor 1 loses its clock speed; processor 2 has a feature set of the wrong type.
  lab.Write("hosts/BIGIRON.d/cpu.reg",
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\1]\n"
            "\"~MHz\"=-\n\n"
            "[HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\2]\n"
            "\"FeatureSet\"=\"fast\"\n\n"
            "[HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0]\n"
            "\"FeatureSet\"=-\n");
  lab.Start();
  const TProcessorInfo info = GetProcessorInfo("BIGIRON");
  // Count still counts all three keys. Processor 0 is read although its FeatureSet value is gone,
  // and slot 1 stays a default record, so neither processor 1 nor processor 2 filled it.
  EXPECT_EQ(info.Count, 3);
  EXPECT_EQ(info.CPUs[0].ProcessorNameString, "CPU 0");
  EXPECT_EQ(info.CPUs[0].FeatureSet, 0);  // absent
  EXPECT_EQ(info.CPUs[1], TCPUInfoRec_QS2{});
}

// Unlike the disk reader, the processor reader does not raise for a denied, offline or unknown
// host; it gives a count of 0.
TEST(NonWmiProcessorInfo, AnUnreachableRegistryGivesNoProcessors) {
  TNonWmiLab lab;
  lab.Start();
  for (const char* host : {"REGDENY", "GONE", "NOSUCHHOST"}) {
    EXPECT_EQ(GetProcessorInfo(host).Count, 0) << host;
  }
}

TEST(NonWmiDiskInfo, ReadsAll26DrivesOfAHost) {
  TNonWmiLab lab;
  std::string host =
      "[Host]\nname = DRIVES\ndomain = DEMO\naddress = 127.1.0.41\n\n"
      "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 2\ntype = 0x9003\n";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const int n = letter - 'A';
    host += "\n[Disk." + std::to_string(n) + "]\nletter = " + std::string(1, letter) + ":\n";
    // Even-numbered drives (A:, C:, …, Y:) get size 1000 × (n + 1) MB with 500 MB free; odd ones
    // (B:, …, Z:) have no medium. So A: is 500 of 1000 = 50%, and Y: is 500 of 25000 = 2%.
    host += n % 2 == 0 ? "size_mb = " + std::to_string(1000 * (n + 1)) + "\nfree_mb = 500\n"
                       : std::string("type = nomedia\n");
  }
  lab.Write("hosts/DRIVES.ini", host);
  lab.Start();
  const TDiskList disks = GetDiskInfo("DRIVES");
  ASSERT_EQ(disks.size(), 26u);
  EXPECT_EQ(disks[0].Drive, "A:");
  EXPECT_EQ(disks[0].FreePerc, 50);
  EXPECT_FALSE(disks[0].IsRemovable);
  EXPECT_EQ(disks[1].Drive, "B:");
  EXPECT_TRUE(disks[1].IsRemovable);
  // A drive without a medium counts as removable and reports 100 percent free.
  EXPECT_EQ(disks[1].FreePerc, 100);
  EXPECT_EQ(disks[24].Drive, "Y:");
  EXPECT_EQ(disks[24].SizeMB, 25000);
  EXPECT_EQ(disks[24].FreeMB, 500);
  EXPECT_EQ(disks[24].FreePerc, 2);
  EXPECT_EQ(disks[25].Drive, "Z:");

  // The machine step copies the same 26 drives into the record's Drives, keeping their order and
  // removable flag.
  TMachineInfoRec_QS2 rec;
  TCollectionTarget target{"DRIVES", rec, nullptr};
  NonWMI_MachineInfo(target);
  ASSERT_EQ(rec.Drives.size(), 26u);
  EXPECT_EQ(rec.Drives[25].DriveLetter, "Z:");
  EXPECT_TRUE(rec.Drives[25].IsRemovable);
}

// The disk reader raises instead of returning an empty list; the text joins the exception kind,
// the failing call and the network error wording.
TEST(NonWmiDiskInfo, AnUnreachableServerRaises) {
  TNonWmiLab lab;
  lab.Start();
  const std::pair<const char*, const char*> cases[] = {
      {"GONE", "Exception : ZWNetServerDiskEnum : The network path was not found."},
      {"SHAREDENY", "Exception : ZWNetServerDiskEnum : Access is denied."},
  };
  for (const auto& [host, text] : cases) {
    try {
      GetDiskInfo(host);
      ADD_FAILURE() << host;
    } catch (const Exception& error) {
      EXPECT_EQ(error.Describe(), text);
    }
  }
}

}  // namespace
}  // namespace quenlar
