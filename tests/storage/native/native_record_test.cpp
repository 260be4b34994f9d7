// The computer record read back field by field, and damaged records.
#include <gtest/gtest.h>

#include <functional>

#include "native_test_util.h"
#include "storage/native/native_computer_record.h"

namespace quenlar::native_test {
namespace {

// Twice the 765-byte record size, i.e. the third record's position; it only matters because decode
// errors must name it as "position 1530".
constexpr long kPosition = 1530;

// The record EncodeHardware and EncodeUserBlock build for FullMachine("PC-ALPHA").
TBytes EncodedFullRecord() {
  // A zeroed 765-byte record, filled by the same encoders the store uses, so a decode shows what
  // they wrote.
  TBytes record(765, 0);
  const TMachineInfoRec_QS2 info = FullMachine("PC-ALPHA");
  // The day 8840 becomes the added date, which reads back as 8840 + 36526.
  native::InitComputerRecord(record.data(), info.ComputerName, 8840);
  native::ApplyUserBlock(record.data(), native::EncodeUserBlock(info));
  native::EncodeHardware(info, record.data());
  // Byte 751 is the online flag; together with the logon marker at offset 67 it decides
  // IsLoggedOn.
  record[751] = 1;
  // The four timestamps are stored as 8-byte doubles: hardware at 727, software at 735, user at
  // 743, and last online at 752, just after the online flag.
  PutF64(record, 727, 45000.5);
  PutF64(record, 735, 45001.5);
  PutF64(record, 743, 45002.5);
  PutF64(record, 752, 45003.5);
  return record;
}

TMachineInfoRec_QS2 Decode(const TBytes& record) {
  TMachineInfoRec_QS2 info;
  native::DecodeComputerRecord(record.data(), kPosition, info);
  return info;
}

TEST(NativeRecordTest, ReadsEveryFieldBack) {
  const TMachineInfoRec_QS2 info = Decode(EncodedFullRecord());
  EXPECT_EQ(info.UserName, "jsmith");
  EXPECT_EQ(info.LogonDomain, "CORP");
  EXPECT_EQ(info.LogonReserved, "RES");
  EXPECT_EQ(info.LogonServer, ".");
  EXPECT_EQ(info.PlatformID, 500);
  EXPECT_EQ(info.ComputerName, "PC-ALPHA");
  EXPECT_EQ(info.VersionMajor, 6);
  EXPECT_EQ(info.VersionMinor, 1);
  EXPECT_EQ(info.sv101Type, 0x1003u);
  EXPECT_EQ(info.Comment, "Accounts desk");
  EXPECT_EQ(info.NetworkInfoIP, 0x0A01A8C0u);
  EXPECT_EQ(info.NetworkSubnetMask, 0x00FFFFFFu);
  EXPECT_EQ(info.NetworkInfoGateway, 0u);
  EXPECT_TRUE(info.IsWinsServer);
  EXPECT_TRUE(info.IsDNSServer);
  EXPECT_TRUE(info.IsDHCPServer);
  EXPECT_TRUE(info.CluIsCluster);
  EXPECT_TRUE(info.CluIsVirtual);
  EXPECT_EQ(info.CluClusterName, "CLUSTER1");
  EXPECT_EQ(info.NetworkInfoMAC, 0x001A2B3C4D5E);
  EXPECT_EQ(info.OSServicePackVersion, "Service Pack 1");
  EXPECT_EQ(info.IPAddressText, "192.168.1.10");
  EXPECT_EQ(info.SerialNumber, "SN12345");
  EXPECT_EQ(info.Model, "OptiPlex 780");
  EXPECT_EQ(info.Manufacturer, "Dell Inc.");
  EXPECT_EQ(info.OSProductName, "Windows 7");
  EXPECT_EQ(info.CPUAchitecture, 2);
  ASSERT_EQ(info.CPUs.size(), 2u);
  for (const TCPUInfoRec_QS2& cpu : info.CPUs) {
    EXPECT_EQ(cpu.MHz, 2400);
    EXPECT_EQ(cpu.IDString, "Intel64 Family 6 Model 23");
    EXPECT_EQ(cpu.VendorID, "GenuineIntel");
    EXPECT_EQ(cpu.ProcessorNameString, "Intel(R) Core(TM)2 Duo");
    EXPECT_EQ(cpu.FeatureSet, 0);
  }
  EXPECT_EQ(info.MemTotalPhysicalMB, 4096);
  ASSERT_EQ(info.Drives.size(), 2u);
  EXPECT_EQ(info.Drives[0], (TDriveInfoRec_QS2{"", "C:", 25000, 25, 100000, false, 0}));
  EXPECT_EQ(info.Drives[1], (TDriveInfoRec_QS2{"", "D:", 0, 0, 200000, false, 0}));
  EXPECT_DOUBLE_EQ(info.AddedDate, 8840 + 36526);
  // Zero because the deletion flag at byte 760 was never set.
  EXPECT_DOUBLE_EQ(info.DeletedDate, 0);
  EXPECT_DOUBLE_EQ(info.LastHWUpdate, 45000.5);
  EXPECT_DOUBLE_EQ(info.LastSWUpdate, 45001.5);
  EXPECT_DOUBLE_EQ(info.LastUserUpdate, 45002.5);
  EXPECT_DOUBLE_EQ(info.LastOnline, 45003.5);
  EXPECT_TRUE(info.IsOnline);
  EXPECT_TRUE(info.IsLoggedOn);
}

// One case is a name for the trace, a change to a fresh record, and a check of its decoded form.
struct TReadCase {
  const char* name;
  std::function<void(TBytes&)> change;
  std::function<void(const TMachineInfoRec_QS2&)> check;
};

// Writes a length byte and then the text right after it; bytes past the new length are left as
// they were.
void SetRawText(TBytes& record, std::size_t offset, const std::string& bytes) {
  record[offset] = static_cast<std::uint8_t>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<long>(offset) + 1);
}

// Offsets changed here: memory 435, processor count 301, processor ID text 305, logon marker 67,
// serial 256, model 277, manufacturer 175, service pack 213, IP text 196, comment 117, role bits
// 167, check value 171, version 109, type bits 113, drive count 463, first drive 467, deletion
// flag 760 and deletion day 761.
TEST(NativeRecordTest, ReadsChangedFieldsAsTheWindowsProductDid) {
  // Memory above 15728640 is read as bytes, so 16777216 becomes 16 MB, while exactly 15728640 is
  // kept as megabytes.
  const std::vector<TReadCase> cases = {
      {"memory above 15728640 is bytes", [](TBytes& r) { PutU32(r, 435, 16777216); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_EQ(i.MemTotalPhysicalMB, 16); }},
      {"memory of 15728640 is megabytes", [](TBytes& r) { PutU32(r, 435, 15728640); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_EQ(i.MemTotalPhysicalMB, 15728640); }},
      {"EM64T is x64", [](TBytes& r) { SetRawText(r, 305, "EM64T Family 15"); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_EQ(i.CPUAchitecture, 2); }},
      {"AMD64 is x64", [](TBytes& r) { SetRawText(r, 305, "AMD64 Family 16"); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_EQ(i.CPUAchitecture, 2); }},
      {"IA64 is Itanium", [](TBytes& r) { SetRawText(r, 305, "IA64 Family 7"); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_EQ(i.CPUAchitecture, 3); }},
      {"x86 is x86", [](TBytes& r) { SetRawText(r, 305, "x86 Family 6"); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_EQ(i.CPUAchitecture, 1); }},
      {"no processors", [](TBytes& r) { PutU32(r, 301, 0); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_TRUE(i.CPUs.empty()); }},
      {"marker Not Logged On", [](TBytes& r) { SetRawText(r, 67, "Not Logged On"); },
       [](const TMachineInfoRec_QS2& i) {
         EXPECT_FALSE(i.IsLoggedOn);
         EXPECT_EQ(i.LogonServer, "Not Logged On");
       }},
      {"empty marker", [](TBytes& r) { r[67] = 0; },
       [](const TMachineInfoRec_QS2& i) { EXPECT_FALSE(i.IsLoggedOn); }},
      {"offline", [](TBytes& r) { r[751] = 0; },
       [](const TMachineInfoRec_QS2& i) {
         EXPECT_FALSE(i.IsOnline);
         EXPECT_FALSE(i.IsLoggedOn);
       }},
      {"serial above 127", [](TBytes& r) { SetRawText(r, 256, "SN\xE9"); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_EQ(i.SerialNumber, ""); }},
      {"model above 127", [](TBytes& r) { SetRawText(r, 277, "Mod\xE8le"); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_EQ(i.Model, ""); }},
      {"manufacturer above 127", [](TBytes& r) { SetRawText(r, 175, "Soci\xE9t\xE9"); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_EQ(i.Manufacturer, ""); }},
      {"service pack above 127", [](TBytes& r) { SetRawText(r, 213, "SP\xB9"); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_EQ(i.OSServicePackVersion, ""); }},
      {"IP text above 127", [](TBytes& r) { SetRawText(r, 196, "10.0.0.1\x80"); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_EQ(i.IPAddressText, ""); }},
      {"comment above 127 is kept", [](TBytes& r) { SetRawText(r, 117, "Caf\xE9"); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_EQ(i.Comment, "Caf\xC3\xA9"); }},
      {"serial, model and manufacturer trimmed",
       [](TBytes& r) {
         SetRawText(r, 256, " S1 ");
         SetRawText(r, 277, " M1 ");
         SetRawText(r, 175, " V1 ");
       },
       [](const TMachineInfoRec_QS2& i) {
         EXPECT_EQ(i.SerialNumber, "S1");
         EXPECT_EQ(i.Model, "M1");
         EXPECT_EQ(i.Manufacturer, "V1");
       }},
      {"check value mismatch", [](TBytes& r) { PutU32(r, 171, 12345); },
       [](const TMachineInfoRec_QS2& i) {
         EXPECT_EQ(i.NetworkSubnetMask, 0u);
         EXPECT_FALSE(i.IsWinsServer || i.IsDNSServer || i.IsDHCPServer || i.CluIsCluster);
         EXPECT_FALSE(i.CluIsVirtual);
         EXPECT_EQ(i.CluClusterName, "");
         ASSERT_EQ(i.CPUs.size(), 2u);
         EXPECT_EQ(i.CPUs[0].ProcessorNameString, "");
         EXPECT_EQ(i.CPUs[0].VendorID, "GenuineIntel");
       }},
      {"virtual model without the role bit",
       [](TBytes& r) {
         PutU32(r, 167, 0);
         // With role bits zero, the check value is recomputed as the mask plus the addend, modulo
         // 0xFFFFFFFF, so only the model text makes the machine virtual.
         PutU32(r, 171, (0x00FFFFFFu + 0x5155454Eu) % 0xFFFFFFFFu);
         SetRawText(r, 277, "VMware Virtual");
       },
       [](const TMachineInfoRec_QS2& i) {
         EXPECT_TRUE(i.CluIsVirtual);
         EXPECT_FALSE(i.CluIsCluster);
         EXPECT_EQ(i.CluClusterName, "CLUSTER1");
       }},
      {"unknown version has no OS name", [](TBytes& r) { PutU32(r, 109, 2); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_EQ(i.OSProductName, ""); }},
      {"server bits name the server", [](TBytes& r) { PutU32(r, 113, 0x8000); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_EQ(i.OSProductName, "Windows Server 2008"); }},
      {"drive count above 10 reads no drives", [](TBytes& r) { PutU32(r, 463, 11); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_TRUE(i.Drives.empty()); }},
      {"free space without size", [](TBytes& r) { PutU32(r, 467, 0); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_EQ(i.Drives[0].FreePerc, 0); }},
      {"deleted record carries its deletion date",
       [](TBytes& r) {
         r[760] = 1;
         PutU16(r, 761, 9000);
       },
       [](const TMachineInfoRec_QS2& i) { EXPECT_DOUBLE_EQ(i.DeletedDate, 9000 + 36526); }},
      {"deletion day without the flag is ignored", [](TBytes& r) { PutU16(r, 761, 9000); },
       [](const TMachineInfoRec_QS2& i) { EXPECT_DOUBLE_EQ(i.DeletedDate, 0); }},
  };
  // Each case starts from a fresh full record so changes never add up.
  for (const TReadCase& test : cases) {
    SCOPED_TRACE(test.name);
    TBytes record = EncodedFullRecord();
    test.change(record);
    test.check(Decode(record));
  }
}

// A length byte above a field's room, or a count that is negative as a signed 32-bit value, raises
// ENativeStoreError naming the position and the field; 17 is one past the 16-character name limit.
TEST(NativeRecordTest, DamagedRecordsRaiseNamingPositionAndField) {
  const std::vector<std::tuple<const char*, std::function<void(TBytes&)>, const char*>> cases = {
      {"user name length", [](TBytes& r) { r[0] = 33; }, "UserName"},
      {"computer name length", [](TBytes& r) { r[88] = 17; }, "ComputerName"},
      {"comment length", [](TBytes& r) { r[117] = 40; }, "Comment"},
      {"model length", [](TBytes& r) { r[277] = 20; }, "Model"},
      {"processor name length", [](TBytes& r) { r[383] = 49; }, "CPUName"},
      {"drive letter length", [](TBytes& r) { r[467 + 21] = 5; }, "DriveLetter"},
      {"negative drive count", [](TBytes& r) { PutU32(r, 463, 0xFFFFFFFFu); }, "DriveCount"},
      {"negative processor count", [](TBytes& r) { PutU32(r, 301, 0x80000000u); }, "CPUCount"},
  };
  for (const auto& [name, change, field] : cases) {
    SCOPED_TRACE(name);
    TBytes record = EncodedFullRecord();
    change(record);
    try {
      Decode(record);
      // Reached only if no exception was raised.
      ADD_FAILURE() << "no error raised";
    } catch (const ENativeStoreError& e) {
      EXPECT_NE(e.Message().find("position 1530"), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find(field), std::string::npos) << e.Message();
    }
  }
}

// The check value is the two arguments plus 0x5155454E in 32-bit arithmetic, modulo 0xFFFFFFFF;
// for example 0x00FFFFFF + 31 + 0x5155454E = 0x5255456C.
TEST(NativeRecordTest, CheckValueUsesTheDocumentedAddend) {
  EXPECT_EQ(native::CheckValue(0, 0), 0x5155454Eu);
  EXPECT_EQ(native::CheckValue(0x00FFFFFF, 31), 0x5255456Cu);
  // The 32-bit sum wraps before the modulus is taken.
  EXPECT_EQ(native::CheckValue(0xFFFFFFFF, 0), 0x5155454Du);
  // The sum here is exactly 0xFFFFFFFF, which the modulus turns into 0.
  EXPECT_EQ(native::CheckValue(0xAEAABAB1, 0), 0u);
}

TEST(NativeRecordTest, DayNumbersCountFromTheYear2000) {
  EXPECT_EQ(native::DayNumber(36526.0), 0);
  // The time of day is dropped, so 36526.99 and 23:59 still count as their own day.
  EXPECT_EQ(native::DayNumber(36526.99), 0);
  EXPECT_EQ(native::DayNumber(EncodeDateTime(2024, 3, 15, 23, 59, 0, 0)),
            static_cast<int>(EncodeDate(2024, 3, 15)) - 36526);
  EXPECT_DOUBLE_EQ(native::DayNumberToDate(100), 36626.0);
}

TEST(NativeRecordTest, ConvertsThePreviousGenerationsRecord) {
  // Byte i is i*7+3, so a byte copied from the wrong offset shows up, and the 0xEE fill shows any
  // byte left unwritten.
  TBytes legacy(760);
  for (std::size_t i = 0; i < legacy.size(); ++i) legacy[i] = static_cast<std::uint8_t>(i * 7 + 3);
  TBytes record(765, 0xEE);
  native::ConvertLegacyComputer(legacy.data(), record.data(), 0x1234);
  // The first 246 bytes are copied, 51 zero bytes are inserted, legacy bytes 246 to 411 move up by
  // 51, and bytes 463 to 759 keep their offsets, so legacy bytes 412 to 462 are not carried over.
  for (std::size_t i = 0; i < 246; ++i) ASSERT_EQ(record[i], legacy[i]) << i;
  for (std::size_t i = 246; i < 297; ++i) ASSERT_EQ(record[i], 0) << i;
  for (std::size_t i = 246; i < 412; ++i) ASSERT_EQ(record[i + 51], legacy[i]) << i;
  for (std::size_t i = 463; i < 760; ++i) ASSERT_EQ(record[i], legacy[i]) << i;
  // The new tail is a clear deletion flag, deletion day 0, and the third argument at 763.
  EXPECT_EQ(record[760], 0);
  EXPECT_EQ(GetU16(record, 761), 0);
  EXPECT_EQ(GetU16(record, 763), 0x1234);
}

}  // namespace
}  // namespace quenlar::native_test
