// Physical memory from the resource map and the hardware monitor's figures.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "collect/steps/nonwmi_steps.h"
#include "nonwmi_test_lab.h"
#include "platform/registry/registry.h"

namespace quenlar {
namespace {

// Appends the word low byte first, four bytes in all.
void AppendWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<std::uint8_t>(word >> shift));
}

// A full resource descriptor list with the given partial descriptors (kind, start, length).
std::vector<std::uint8_t> ResourceList(
    const std::vector<std::array<std::uint32_t, 3>>& descriptors) {
  // Four fixed header words, then the descriptor count, then four words per descriptor: kind,
  // start, a zero word and length, so each descriptor takes 16 bytes.
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t word : {1u, 0u, 0u, 1u}) AppendWord(bytes, word);
  AppendWord(bytes, static_cast<std::uint32_t>(descriptors.size()));
  for (const auto& [kind, start, length] : descriptors) {
    AppendWord(bytes, kind);
    AppendWord(bytes, start);
    AppendWord(bytes, 0);
    AppendWord(bytes, length);
  }
  return bytes;
}

constexpr std::uint32_t kKB = 1024;
constexpr std::uint32_t kMB = 1024 * 1024;

TEST(HighestMemoryEnd, TakesTheLargestEndOfTheMemoryDescriptors) {
  // Only kind 0x103 counts, and the result is the largest start plus length. In the first case
  // that is max(639 KB, 1 MB + 511 MB) = 512 MB; in the second, 1 MB + 63 MB = 64 MB.
  EXPECT_EQ(HighestMemoryEnd(ResourceList({{0x103, 0, 639 * kKB}, {0x103, kMB, 511 * kMB}})),
            512 * kMB);
  // Descriptors of other kinds (large memory, other dispositions) do not count.
  EXPECT_EQ(HighestMemoryEnd(ResourceList(
                {{0x103, kMB, 63 * kMB}, {0x2000107, 0, 0x7FFFFFFF}, {0x203, 0, 0x7FFFFFFF}})),
            64 * kMB);
  EXPECT_EQ(HighestMemoryEnd({}), 0u);
  EXPECT_EQ(HighestMemoryEnd({0x03, 0x01, 0x00}), 0u);  // no whole word
}

TEST(HighestMemoryEnd, WrapsIn32Bits) {
  // 0xF0000000 + 0x20000000 = 0x110000000, which wraps in 32 bits to 0x10000000.
  EXPECT_EQ(HighestMemoryEnd(ResourceList({{0x103, 0xF0000000u, 0x20000000u}})), 0x10000000u);
}

TEST(HighestMemoryEnd, ReadsZerosPastTheEndOfTheData) {
  std::vector<std::uint8_t> bytes;
  AppendWord(bytes, 0x103);
  AppendWord(bytes, 5 * kMB);
  AppendWord(bytes, 0);  // the length would be the next word
  // The missing length word reads as zero, so the end is the start: 5 MB + 0.
  EXPECT_EQ(HighestMemoryEnd(bytes), 5 * kMB);
}

// Hosts whose registry holds an odd resource list or monitor key, from .reg overrides.
class NonWmiMemoryTest : public ::testing::Test {
 protected:
  // Writes the .reg text as memory.reg in the host's .d folder and rewrites the host's .ini as the
  // lab's standard text with an [Overrides] entry naming it. Each test calls it before
  // lab_.Start().
  void Override(const std::string& host, const std::string& regText) {
    lab_.Write("hosts/" + host + ".d/memory.reg",
               "Windows Registry Editor Version 5.00\n\n" + regText);
    lab_.Write("hosts/" + host + ".ini",
               NonWmiHostFile(host) + "\n[Overrides]\nreg = memory.reg\n");
  }
  TNonWmiLab lab_;
};

constexpr const char* kPhysicalMemoryKey =
    "[HKEY_LOCAL_MACHINE\\HARDWARE\\RESOURCEMAP\\System Resources\\Physical Memory]\n";

TEST_F(NonWmiMemoryTest, PhysicalMemoryFollowsTheLabHosts) {
  lab_.Start();
  EXPECT_EQ(GetPhysicalMemoryMB("NT4SRV"), 128);
  EXPECT_EQ(GetPhysicalMemoryMB("W2KSRV"), 1024);
  EXPECT_EQ(GetPhysicalMemoryMB("WIN7"), 3072);  // the rest lies above 4 GB
  // A host without a resource map gives 0 rather than raising.
  EXPECT_EQ(GetPhysicalMemoryMB("VISTA"), 0);    // no resource map
}

TEST_F(NonWmiMemoryTest, AResourceListOfExactly1024BytesIsRead) {
  std::string words = "03,01,00,00,00,00,00,00,00,00,00,00,00,00,00,02";
  for (int i = 4; i < 256; ++i) words += ",00,00,00,00";
  // The first sixteen bytes read as kind 0x103, start 0, a zero word and length 0x02000000, i.e.
  // 32 MB. The 252 zero words pad the list to exactly 256 words, 1024 bytes.
  Override("XPWS", std::string(kPhysicalMemoryKey) + "\".Translated\"=hex(8):" + words + "\n");
  lab_.Start();
  EXPECT_EQ(GetPhysicalMemoryMB("XPWS"), 32);
}

// 257 words are 1028 bytes. The too-long list is reported as an invalid data type even though the
// value is binary.
TEST_F(NonWmiMemoryTest, AResourceListLongerThan1024BytesRaisesTheReadError) {
  std::string words = "03,01,00,00";
  for (int i = 1; i < 257; ++i) words += ",00,00,00,00";
  Override("XPWS", std::string(kPhysicalMemoryKey) + "\".Translated\"=hex(8):" + words + "\n");
  lab_.Start();
  try {
    GetPhysicalMemoryMB("XPWS");
    FAIL() << "a 1028-byte list was read";
  } catch (const ERegistryException& error) {
    EXPECT_EQ(error.Describe(), "ERegistryException : Invalid data type for '.Translated'");
  }
}

TEST_F(NonWmiMemoryTest, AResourceListOfTextTypeRaisesTheReadError) {
  Override("XPWS", std::string(kPhysicalMemoryKey) + "\".Translated\"=\"2048 MB\"\n");
  lab_.Start();
  EXPECT_THROW(GetPhysicalMemoryMB("XPWS"), ERegistryException);
}

// A registry that can't be reached raises a plain Exception whose text names the host in quotes.
TEST_F(NonWmiMemoryTest, AnUnreachableRegistryRaises) {
  lab_.Start();
  for (const char* host : {"REGDENY", "GONE"}) {
    try {
      GetPhysicalMemoryMB(host);
      ADD_FAILURE() << host;
    } catch (const Exception& error) {
      EXPECT_EQ(error.Describe(), "Exception : Cannot connect to thr registry of computer \"" +
                                      std::string(host) + "\"");
    }
  }
}

constexpr const char* kMonitorKey =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zorvak Software\\Glintrock\\HWMon\\Mem]\n";

TEST_F(NonWmiMemoryTest, TakesTheMonitorsFiguresInMegabytes) {
  Override("XPWS", std::string(kMonitorKey) +
                       "\"PM\"=dword:00100000\n"     // replaced by the resource map
                       "\"PF\"=dword:c0000000\n"     // 3 GB: a DWORD byte count
                       "\"PFA\"=dword:40000000\n"    // 1 GB
                       "\"VM\"=dword:7ffe0000\n"     // 2 GB less 128 KB
                       "\"VMA\"=\"not a number\"\n"  // unreadable: 0
                       "\"ML\"=dword:0000002a\n");
  lab_.Start();
  const TMemoryInfo raw = ReadMonitorMemory("XPWS");
  // ReadMonitorMemory returns the values as stored, without conversion. Values that are absent or
  // unreadable read as 0.
  EXPECT_EQ(raw.TotalPhysical, 0x100000);
  EXPECT_EQ(raw.AvailPhysical, 0);
  EXPECT_EQ(raw.AvailVirtual, 0);
  EXPECT_EQ(raw.MemoryLoad, 42);
  const TMemoryInfo memory = GetMemoryInfo("XPWS");
  // GetMemoryInfo replaces total physical memory with the resource-map figure, 2048 MB for XPWS,
  // and reports available physical memory as the same figure.
  EXPECT_EQ(memory.TotalPhysical, 2048);
  EXPECT_EQ(memory.AvailPhysical, 2048);
  // Byte counts become megabytes: 0xC0000000 is 3072 MB and 0x40000000 is 1024 MB. 0x7FFE0000 is
  // 2047.875 MB, reported as 2048.
  EXPECT_EQ(memory.TotalPageFile, 3072);
  EXPECT_EQ(memory.AvailPageFile, 1024);
  EXPECT_EQ(memory.TotalVirtual, 2048);
  EXPECT_EQ(memory.AvailVirtual, 0);
  EXPECT_EQ(memory.MemoryLoad, 42);
}

TEST_F(NonWmiMemoryTest, WithoutTheMonitorOnlyPhysicalMemoryIsKnown) {
  lab_.Start();
  const TMemoryInfo memory = GetMemoryInfo("NT4SRV");
  EXPECT_EQ(memory.TotalPhysical, 128);
  EXPECT_EQ(memory.TotalPageFile, 0);
  EXPECT_EQ(memory.TotalVirtual, 0);
  EXPECT_EQ(memory.MemoryLoad, 0);
  // A denied registry makes the monitor read give zeros instead of raising, unlike the
  // physical-memory read.
  const TMemoryInfo denied = ReadMonitorMemory("REGDENY");
  EXPECT_EQ(denied.MemoryLoad, 0);
  EXPECT_EQ(denied.TotalPageFile, 0);
}

}  // namespace
}  // namespace quenlar
