// The files of the store: new stores, byte-exact records, the previous generation's import,
// backups, damaged files and the log.
#include <gtest/gtest.h>

#include <random>

#include "native_test_util.h"
#include "storage/native/software_database.h"
#include "util/string_utils.h"

namespace quenlar::native_test {
namespace {

const TDateTime kNow = EncodeDateTime(2024, 3, 15, 10, 30, 0, 0);
const std::uint16_t kToday = static_cast<std::uint16_t>(EncodeDate(2024, 3, 15) - 36526);

class NativeStoreFilesTest : public ::testing::Test {
 protected:
  bool LoadNew(TSoftwareDataBase& store) {
    std::string error;
    bool ok = store.Load(folder_.StorePath(), error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
  bool HasLogLine(const TSoftwareDataBase& store, const std::string& text) {
    for (const std::string& line : store.LogLines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  TFrozenClock clock_{kNow};
  TStoreFolder folder_;
};

// A Load on an empty folder creates three files, each exactly a 230-byte header with no records:
// kind 1, 2 or 3 at offset 0, version 2, the file's tag at 8, and kNow as both the creation date
// (202) and the last-save date (210).
TEST_F(NativeStoreFilesTest, NewStoreWritesThreeEmptyFiles) {
  {
    // The store lives in its own scope so its destruction is finished before the files are read
    // back.
    TSoftwareDataBase store;
    ASSERT_TRUE(LoadNew(store));
    EXPECT_TRUE(HasLogLine(store, "Attempting to create DB : " + folder_.StorePath()));
    EXPECT_TRUE(HasLogLine(store, "DB created OK"));
    EXPECT_TRUE(HasLogLine(store, "DB loaded OK"));
  }
  // Each entry gives a file name, the kind number expected at offset 0 and the tag expected at
  // offset 8.
  const std::vector<std::tuple<const char*, std::uint32_t, const char*>> files = {
      {"Probe.cmp", 1, "MachineInfo"},
      {"Probe.ttl", 2, "SoftwareTitles"},
      {"Probe.ist", 3, "InstallInfo"}};
  for (const auto& [name, kind, tag] : files) {
    SCOPED_TRACE(name);
    const TBytes bytes = ReadBytes(folder_.Local(name));
    ASSERT_EQ(bytes.size(), 230u);
    TBytes expected = MakeHeader(static_cast<std::int32_t>(kind), 2, tag, kNow, kNow);
    EXPECT_EQ(bytes, expected);
  }
}

// One ComputerUpdateHWUserInfo followed by Save must produce a single 765-byte record that equals,
// byte for byte, the layout built by hand below from FullMachine's values.
TEST_F(NativeStoreFilesTest, StoresAScannedComputerByteForByte) {
  {
    TSoftwareDataBase store;
    ASSERT_TRUE(LoadNew(store));
    std::string error;
    ASSERT_TRUE(store.ComputerUpdateHWUserInfo(FullMachine("PC-ALPHA"), true, error)) << error;
    // Moving the clock forward an hour (1/24 of a day) before Save separates the header's
    // last-save date at 210 from its creation date at 202 and from the record's dates, which all
    // stay kNow.
    clock_.Set(kNow + 1.0 / 24);
    ASSERT_TRUE(store.Save(error)) << error;
  }
  // The record is zero except for the fields set below; strings carry a length byte before them,
  // and integers and doubles are in host byte order.
  TBytes expected(765, 0);
  PutText(expected, 0, "jsmith");
  PutText(expected, 33, "CORP");
  PutText(expected, 50, "RES");
  PutText(expected, 67, ".");
  PutU32(expected, 84, 500);
  PutText(expected, 88, "PC-ALPHA");
  PutU32(expected, 105, 6);
  PutU32(expected, 109, 1);
  PutU32(expected, 113, 0x1003);
  PutText(expected, 117, "Accounts desk");
  PutText(expected, 146, "CLUSTER1");
  PutU32(expected, 163, 0x00FFFFFF);
  PutU32(expected, 167, 31);
  PutU32(expected, 171, 0x5255456C);
  PutText(expected, 175, "Dell Inc.");
  PutText(expected, 196, "192.168.1.10");
  PutText(expected, 213, "Service Pack 1");
  PutU32(expected, 246, 0x0A01A8C0);
  // The MAC goes in as six raw bytes in the order of FullMachine's hex literal, most significant
  // byte first, unlike the words written with PutU32.
  const std::uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  std::copy(mac, mac + 6, expected.begin() + 250);
  PutText(expected, 256, "SN12345");
  PutText(expected, 277, "OptiPlex 780");
  PutU32(expected, 297, 2400);
  PutU32(expected, 301, 2);
  PutText(expected, 305, "Intel64 Family 6 Model 23");
  PutText(expected, 370, "GenuineIntel");
  PutText(expected, 383, "Intel(R) Core(TM)2 Duo");
  PutU32(expected, 435, 4096);
  // The drive count is 2 and only C: (at 488) and D: (at 514) appear, though FullMachine supplies
  // three drives; its E: drive is not in the record.
  PutU32(expected, 463, 2);
  PutU32(expected, 467, 100000);
  PutU32(expected, 471, 25000);
  PutText(expected, 488, "C:");
  PutU32(expected, 493, 200000);
  PutU32(expected, 497, 0);
  PutText(expected, 514, "D:");
  // Byte 751 and the date at 752 are the fields that ComputerUpdateOnlineStatus changes in the
  // round-trip test; here the flag is 1 and all three record dates are kNow.
  PutF64(expected, 727, kNow);
  PutF64(expected, 743, kNow);
  expected[751] = 1;
  PutF64(expected, 752, kNow);
  PutU16(expected, 763, kToday);

  const TBytes file = ReadBytes(folder_.Local("Probe.cmp"));
  ASSERT_EQ(file.size(), 230u + 765u);
  const TBytes record(file.begin() + 230, file.end());
  // The record is compared one byte at a time so that a failure names the exact offset.
  for (std::size_t i = 0; i < 765; ++i) EXPECT_EQ(record[i], expected[i]) << "offset " << i;
  EXPECT_DOUBLE_EQ(GetF64(file, 210), kNow + 1.0 / 24);
  EXPECT_DOUBLE_EQ(GetF64(file, 202), kNow);
}

// Files with arbitrary bytes everywhere a record has room for them.
TBytes RandomRecords(std::mt19937& random, std::size_t count, std::size_t size,
                     const std::function<void(TBytes&, std::size_t)>& fix) {
  // Fills count*size bytes from the generator, then lets the callback overwrite each record
  // through a copy, so the names and fields the store reads stay usable; seed 7 gives the same
  // bytes on every run.
  TBytes data(count * size);
  for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
  for (std::size_t i = 0; i < count; ++i) {
    TBytes record(data.begin() + static_cast<long>(i * size),
                  data.begin() + static_cast<long>((i + 1) * size));
    fix(record, i);
    std::copy(record.begin(), record.end(), data.begin() + static_cast<long>(i * size));
  }
  return data;
}

// Files of arbitrary bytes, loaded and then saved after one change, must come back identical
// except for the bytes that the change touches and each header's last-save date.
TEST_F(NativeStoreFilesTest, LoadedAndSavedFilesKeepEveryByteTheChangeDoesNotTouch) {
  std::mt19937 random(7);
  TBytes cmpHeader = MakeHeader(1, 2, "MachineInfo", 40000.25, 45000.5);
  for (std::size_t i = 228; i < 230; ++i) cmpHeader[i] = 0;
  PutText(cmpHeader, 73, "Imported from:C:\\old\\Probe.DAT");
  PutF64(cmpHeader, 218, 40000.5);
  PutU32(cmpHeader, 226, 1);
  // Every computer record gets a distinct readable name (HOST0 to HOST2) and byte 760 cleared; all
  // its other bytes stay random.
  const TBytes computers = RandomRecords(random, 3, 765, [](TBytes& r, std::size_t i) {
    PutText(r, 88, "HOST" + std::to_string(i));
    r[760] = 0;
  });
  const TBytes titles = RandomRecords(random, 2, 134, [](TBytes& r, std::size_t i) {
    r[0] = 0;
    PutText(r, 1, "Title " + std::to_string(i));
  });
  // The words at 5 and 9 are byte offsets of existing records: i%3*765 and i%2*134, so i=2 gives
  // 1530 and 0, and i=3 gives 0 and 134.
  const TBytes installs = RandomRecords(random, 4, 13, [](TBytes& r, std::size_t i) {
    r[0] = 0;
    PutU32(r, 5, static_cast<std::uint32_t>((i % 3) * 765));
    PutU32(r, 9, static_cast<std::uint32_t>((i % 2) * 134));
  });
  auto join = [](TBytes header, const TBytes& data) {
    header.insert(header.end(), data.begin(), data.end());
    return header;
  };
  const TBytes ttlHeader = MakeHeader(2, 2, "SoftwareTitles", 40000.25, 45000.5);
  const TBytes istHeader = MakeHeader(3, 2, "InstallInfo", 40000.25, 45000.5);
  WriteBytes(folder_.Local("Probe.cmp"), join(cmpHeader, computers));
  WriteBytes(folder_.Local("Probe.ttl"), join(ttlHeader, titles));
  WriteBytes(folder_.Local("Probe.ist"), join(istHeader, installs));

  {
    TSoftwareDataBase store;
    ASSERT_TRUE(LoadNew(store));
    std::string error;
    // The lowercase "host1" finds the record named HOST1, so the lookup by name ignores case.
    ASSERT_TRUE(store.ComputerUpdateOnlineStatus("host1", true, false, error)) << error;
    ASSERT_TRUE(store.Save(error)) << error;
  }
  // Only the second computer, at offset 765, changes: its flag byte 751 becomes 1 and the date at
  // 752 becomes kNow.
  TBytes expectedComputers = computers;
  expectedComputers[765 + 751] = 1;
  PutF64(expectedComputers, 765 + 752, kNow);
  // Every header gets the new last-save date at 210, even for files whose records did not change;
  // the import text and the other header fields are kept.
  TBytes expectedCmpHeader = cmpHeader;
  PutF64(expectedCmpHeader, 210, kNow);
  TBytes expectedTtlHeader = ttlHeader;
  PutF64(expectedTtlHeader, 210, kNow);
  TBytes expectedIstHeader = istHeader;
  PutF64(expectedIstHeader, 210, kNow);
  EXPECT_EQ(ReadBytes(folder_.Local("Probe.cmp")), join(expectedCmpHeader, expectedComputers));
  EXPECT_EQ(ReadBytes(folder_.Local("Probe.ttl")), join(expectedTtlHeader, titles));
  EXPECT_EQ(ReadBytes(folder_.Local("Probe.ist")), join(expectedIstHeader, installs));
  // The backups hold the files as they were loaded.
  EXPECT_EQ(ReadBytes(folder_.Local("Probe.cmp~")), join(cmpHeader, computers));
  EXPECT_EQ(ReadBytes(folder_.Local("Probe.ist~")), join(istHeader, installs));
}

// A previous-generation file: a header with the given kind and version, then `records` records of
// 760 bytes filled with a pattern that depends on both position and record, so shifted bytes show
// up.
TBytes LegacyFile(std::int32_t kind, std::int32_t version, std::size_t records) {
  TBytes file = MakeHeader(kind, version, "MachineInfo", 38000.5, 39000.5);
  for (std::size_t r = 0; r < records; ++r) {
    for (std::size_t i = 0; i < 760; ++i)
      file.push_back(static_cast<std::uint8_t>(i * 3 + r * 11 + 1));
    file[230 + r * 760 + 88] = 4;  // a readable name length
  }
  return file;
}

// Creating the store beside Probe.DAT imports it: bytes 0..245 and 463..759 keep their places, 51
// zero bytes fill 246..296, legacy 246..411 move up by 51 (legacy 300 lands at 351), legacy
// 412..462 appear nowhere, and the record ends with zeros and kToday.
TEST_F(NativeStoreFilesTest, ImportsThePreviousGenerationOnCreation) {
  const TBytes legacy = LegacyFile(1, 1, 2);
  WriteBytes(folder_.Local("Probe.DAT"), legacy);
  {
    TSoftwareDataBase store;
    ASSERT_TRUE(LoadNew(store));
    EXPECT_EQ(store.ComputerRecordCount(), 2u);
    EXPECT_TRUE(HasLogLine(store, "2 records imported from " + folder_.SystemPath("Probe.DAT")));
    EXPECT_TRUE(HasLogLine(store, "Data imported from " + folder_.SystemPath("Probe.DAT")));
  }
  const TBytes file = ReadBytes(folder_.Local("Probe.cmp"));
  ASSERT_EQ(file.size(), 230u + 2 * 765u);
  EXPECT_EQ(GetU32(file, 0), 1u);
  EXPECT_EQ(GetU32(file, 4), 2u);
  EXPECT_EQ(GetText(file, 8), "MachineInfo");
  // The header names its source as "Imported from:" plus the path, and it is written as version 2
  // though the source was version 1.
  EXPECT_EQ(GetText(file, 73), "Imported from:" + folder_.SystemPath("Probe.DAT"));
  EXPECT_DOUBLE_EQ(GetF64(file, 202), 38000.5);  // the previous generation's creation date
  // The last-save date and the date at 218 are both the import time, and the word at 226 is 1, as
  // in the hand-built header of the round-trip test.
  EXPECT_DOUBLE_EQ(GetF64(file, 210), kNow);
  EXPECT_DOUBLE_EQ(GetF64(file, 218), kNow);
  EXPECT_EQ(GetU32(file, 226), 1u);
  for (std::size_t r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    const std::size_t in = 230 + r * 760;
    const std::size_t out = 230 + r * 765;
    for (std::size_t i = 0; i < 246; ++i) ASSERT_EQ(file[out + i], legacy[in + i]) << i;
    for (std::size_t i = 246; i < 297; ++i) ASSERT_EQ(file[out + i], 0) << i;
    for (std::size_t i = 246; i < 412; ++i) ASSERT_EQ(file[out + i + 51], legacy[in + i]) << i;
    for (std::size_t i = 463; i < 760; ++i) ASSERT_EQ(file[out + i], legacy[in + i]) << i;
    EXPECT_EQ(file[out + 760], 0);
    EXPECT_EQ(GetU16(file, out + 761), 0);
    EXPECT_EQ(GetU16(file, out + 763), kToday);
  }
}

// A Probe.DAT of kind 2, or of version 2, makes Load fail with the unrecognised-format error, and
// no store file is created.
TEST_F(NativeStoreFilesTest, RefusesAPreviousGenerationFileOfAnotherKindOrVersion) {
  for (auto [kind, version] : {std::pair{2, 1}, std::pair{1, 2}}) {
    // The trace label is 21 or 12, kind then version.
    SCOPED_TRACE(kind * 10 + version);
    WriteBytes(folder_.Local("Probe.DAT"), LegacyFile(kind, version, 1));
    TSoftwareDataBase store;
    std::string error;
    EXPECT_FALSE(store.Load(folder_.StorePath(), error));
    EXPECT_EQ(error, "Unrecognised data format : " + folder_.SystemPath("Probe.DAT"));
    EXPECT_FALSE(std::filesystem::exists(folder_.Local("Probe.cmp")));
  }
}

// Ten bytes short leaves 750 bytes of records, not a multiple of 760, so the import is refused
// before any store file is written.
TEST_F(NativeStoreFilesTest, RefusesAPreviousGenerationFileOfPartRecords) {
  TBytes legacy = LegacyFile(1, 1, 1);
  legacy.resize(legacy.size() - 10);
  WriteBytes(folder_.Local("Probe.DAT"), legacy);
  TSoftwareDataBase store;
  std::string error;
  EXPECT_FALSE(store.Load(folder_.StorePath(), error));
  EXPECT_NE(error.find(folder_.SystemPath("Probe.DAT")), std::string::npos) << error;
  EXPECT_NE(error.find("not a whole number of 760-byte records"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(folder_.Local("Probe.cmp")));
}

// With all three store files deleted but their "~" backups present, Load restores from the backups
// instead of creating an empty store.
TEST_F(NativeStoreFilesTest, RestoresAMissingSetFromItsBackups) {
  {
    TSoftwareDataBase store;
    ASSERT_TRUE(LoadNew(store));
    std::string error;
    ASSERT_GE(store.ComputerAddRecord("KEEPER", error), 0) << error;
    ASSERT_TRUE(store.Save(error)) << error;
    ASSERT_TRUE(store.Save(error)) << error;  // the backups now hold KEEPER too
  }
  for (const char* name : {"Probe.cmp", "Probe.ttl", "Probe.ist"}) {
    std::filesystem::remove(folder_.Local(name));
  }
  TSoftwareDataBase store;
  ASSERT_TRUE(LoadNew(store));
  EXPECT_GE(store.ComputerFind("keeper"), 0);
  EXPECT_TRUE(HasLogLine(store, "Database restored from extention \"~\""));
  EXPECT_FALSE(HasLogLine(store, "Attempting to create DB"));
  EXPECT_TRUE(std::filesystem::exists(folder_.Local("Probe.ist")));
}

// Truncating or zero-padding one store file makes Load fail with an error that names the file and
// the problem, and the damaged file and all three backups stay byte for byte as they were.
TEST_F(NativeStoreFilesTest, DamagedFilesFailTheLoadAndTouchNothing) {
  struct TCase {
    const char* file;
    std::size_t size;
    const char* problem;
  };
  const std::vector<TCase> cases = {
      {"Probe.cmp", 100, "shorter than its 230-byte header"},
      {"Probe.cmp", 230 + 765 + 5, "not a whole number of 765-byte records"},
      {"Probe.ttl", 230 + 133, "not a whole number of 134-byte records"},
      {"Probe.ist", 230 + 14, "not a whole number of 13-byte records"},
      {"Probe.ist", 0, "shorter than its 230-byte header"},
  };
  {
    TSoftwareDataBase store;
    ASSERT_TRUE(LoadNew(store));
    std::string error;
    ASSERT_GE(store.ComputerAddRecord("PC1", error), 0);
    ASSERT_TRUE(store.Save(error));
    // Two saves, so that every backup exists and also holds PC1.
    ASSERT_TRUE(store.Save(error));
  }
  for (const TCase& test : cases) {
    SCOPED_TRACE(std::string(test.file) + " " + std::to_string(test.size));
    const TBytes good = ReadBytes(folder_.Local(test.file));
    TBytes damaged = good;
    // resize truncates when shrinking and pads with zeros when growing; 230+765+5 leaves 5 bytes
    // past one whole record.
    damaged.resize(test.size, 0);
    WriteBytes(folder_.Local(test.file), damaged);
    std::vector<TBytes> backups;
    for (const char* name : {"Probe.cmp~", "Probe.ttl~", "Probe.ist~"}) {
      backups.push_back(ReadBytes(folder_.Local(name)));
    }
    {
      TSoftwareDataBase store;
      std::string error;
      EXPECT_FALSE(store.Load(folder_.StorePath(), error));
      EXPECT_NE(error.find(folder_.SystemPath(test.file) + " : "), std::string::npos) << error;
      EXPECT_NE(error.find(test.problem), std::string::npos) << error;
      EXPECT_TRUE(HasLogLine(store, "Cannot load DB : "));
    }
    EXPECT_EQ(ReadBytes(folder_.Local(test.file)), damaged);
    int i = 0;
    for (const char* name : {"Probe.cmp~", "Probe.ttl~", "Probe.ist~"}) {
      EXPECT_EQ(ReadBytes(folder_.Local(name)), backups[i++]) << name;
    }
    // Putting the good file back means each case damages only its own file.
    WriteBytes(folder_.Local(test.file), good);
  }
}

// Log lines are kept in memory with a "dd/mm/yyyy hh:mm:ss: " prefix and are in Probe.log with
// CRLF endings once the store is destroyed; a later store object rewrites the file with its own
// lines.
TEST_F(NativeStoreFilesTest, WritesItsLogLinesAtSaveAndOnDestruction) {
  {
    TSoftwareDataBase store;
    ASSERT_TRUE(LoadNew(store));
    ASSERT_GE(store.LogLines().size(), 2u);
    // On an empty folder the first line is the failed restore from the "~" backups and the second
    // is the attempt to create the store.
    EXPECT_EQ(store.LogLines()[0],
              "15/03/2024 10:30:00: Cannot restore DB from extention \"~\" : No such file or "
              "directory");
    EXPECT_EQ(store.LogLines()[1],
              "15/03/2024 10:30:00: Attempting to create DB : " + folder_.StorePath());
    std::string error;
    // The failed update returns false with this error text, and the same text also reaches the log
    // file checked below.
    EXPECT_EQ(store.ComputerUpdateInstalls("MISSING", TStringList(), error), false);
    EXPECT_EQ(error, "NativeDB : Cannot find record for MISSING");
  }
  const TBytes bytes = ReadBytes(folder_.Local("Probe.log"));
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("15/03/2024 10:30:00: DB created OK\r\n"), std::string::npos);
  EXPECT_NE(text.find("15/03/2024 10:30:00: NativeDB : Cannot find record for MISSING\r\n"),
            std::string::npos);
  // A later store object replaces the file with its own lines only.
  {
    TSoftwareDataBase store;
    ASSERT_TRUE(LoadNew(store));
  }
  const TBytes again = ReadBytes(folder_.Local("Probe.log"));
  EXPECT_EQ(std::string(again.begin(), again.end()).find("MISSING"), std::string::npos);
}

}  // namespace
}  // namespace quenlar::native_test
