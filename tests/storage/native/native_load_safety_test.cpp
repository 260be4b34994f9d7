// Loads of damaged or incomplete stores: impossible header values, missing files, damaged
// records. A load fails with a text naming the file or falls back on complete backups; it never
// raises, and it writes nothing unless a whole good set exists.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "native_test_util.h"
#include "storage/native/software_database.h"

namespace quenlar::native_test {
namespace {

const TDateTime kNow = EncodeDateTime(2024, 3, 15, 10, 30, 0, 0);

// One call of OnLog, with its four arguments kept as they came.
struct TReport {
  std::string message;
  int level;
  std::string procedure;
  std::string computer;
};

// data stays empty unless the load succeeded, since the snapshot is only taken then.
struct TLoadResult {
  bool loaded = false;
  std::string error;
  std::string data;
  std::vector<TReport> reports;
};

class NativeLoadSafetyTest : public ::testing::Test {
 protected:
  // A fresh store per call, so nothing of an earlier load carries over; EXPECT_NO_THROW fails the
  // test if either load raises instead of returning false.
  TLoadResult Load(bool readOnly) {
    TLoadResult result;
    TSoftwareDataBase store;
    store.OnLog = [&result](const std::string& message, int level, const std::string& procedure,
                            const std::string& computer) {
      result.reports.push_back({message, level, procedure, computer});
    };
    EXPECT_NO_THROW({
      result.loaded = readOnly ? store.LoadReadOnly(folder_.StorePath(), result.error)
                               : store.Load(folder_.StorePath(), result.error);
    });
    if (result.loaded) result.data = Snapshot(store);
    return result;
  }

  // The folder's files but the log, which a writer's store object always rewrites.
  std::map<std::string, TBytes> DataFiles() {
    auto contents = folder_.Contents();
    contents.erase("Probe.log");
    return contents;
  }

  // The data of the backups alone.
  std::string BackupData() {
    TStoreFolder copy;
    for (const char* name : {"Probe.cmp", "Probe.ttl", "Probe.ist"}) {
      WriteBytes(copy.Local(name), ReadBytes(folder_.Local(std::string(name) + "~")));
    }
    TSoftwareDataBase store;
    std::string error;
    EXPECT_TRUE(store.LoadReadOnly(copy.StorePath(), error)) << error;
    return Snapshot(store);
  }

  // Removing a backup that is absent is not an error, so this can run on any folder.
  void RemoveBackups() {
    for (const char* name : {"Probe.cmp~", "Probe.ttl~", "Probe.ist~"}) {
      std::filesystem::remove(folder_.Local(name));
    }
  }

  TFrozenClock clock_{kNow};
  TStoreFolder folder_;
};

// Offsets 202, 210 and 218 hold the creation, last-save and import stamps of each file's header.
// The values are not numbers, are far out of range, or are the first days outside the accepted
// range at either end, as their names say.
TEST_F(NativeLoadSafetyTest, ImpossibleHeaderValuesFailClearlyOrFallBackOnTheBackups) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct TValue {
    const char* name;
    double value;
    const char* text;
  };
  const std::vector<TValue> values = {
      {"NaN", nan, "nan"},
      {"+Inf", inf, "inf"},
      {"-Inf", -inf, "-inf"},
      {"1e19", 1e19, "1e+19"},
      {"1e300", 1e300, "1e+300"},
      {"1e308", 1e308, "1e+308"},
      {"1 January 10000", 2958466.0, "2958466"},
      {"31 December of year 0", -693594.0, "-693594"},
  };
  struct TField {
    std::size_t offset;
    const char* what;
  };
  const std::vector<TField> fields = {{210, "last-save"}, {202, "creation"}, {218, "import"}};

  ASSERT_NO_FATAL_FAILURE(BuildTwoSaves(folder_, "ALPHA", "BETA"));
  const std::string alpha = BackupData();
  const auto pristine = folder_.Contents();
  for (const TField& field : fields) {
    for (const TValue& value : values) {
      // Every value in the last-save stamp; the other stamps with the first two.
      if (field.offset != 210 && std::string(value.name) != "NaN" &&
          std::string(value.name) != "1e300") {
        continue;
      }
      for (const char* file : {"Probe.cmp", "Probe.ttl", "Probe.ist"}) {
        SCOPED_TRACE(std::string(value.name) + " at offset " + std::to_string(field.offset) +
                     " of " + file);
        // For example NaN at offset 202 of Probe.ttl gives the file's path followed by " : its
        // header holds the impossible creation date-time nan (offset 202)".
        const std::string problem = folder_.SystemPath(file) + " : its header holds the " +
                                    "impossible " + field.what + " date-time " + value.text +
                                    " (offset " + std::to_string(field.offset) + ")";
        folder_.Replace(pristine);
        TBytes bytes = ReadBytes(folder_.Local(file));
        PutF64(bytes, field.offset, value.value);
        WriteBytes(folder_.Local(file), bytes);
        // The damaged folder is kept to check that the reader changes nothing and to set up the
        // case without backups.
        auto damaged = folder_.Contents();

        // A reader says what is wrong and leaves the repair to the writer.
        TLoadResult reader = Load(true);
        EXPECT_FALSE(reader.loaded);
        EXPECT_EQ(reader.error, problem);
        EXPECT_TRUE(folder_.Contents() == damaged);

        // The writer falls back on the backups and puts them in place.
        TLoadResult writer = Load(false);
        ASSERT_TRUE(writer.loaded) << writer.error;
        EXPECT_EQ(writer.data, alpha);
        ASSERT_EQ(writer.reports.size(), 1u);
        EXPECT_EQ(writer.reports[0].message,
                  problem + ": the DB is restored from the backups \"~\"");
        // Exactly one report, the fallback itself, at the same level the record damage reports
        // use.
        EXPECT_EQ(writer.reports[0].level, 4);
        EXPECT_EQ(writer.reports[0].procedure, "TSoftwareDataBase.Load");
        for (const char* name : {"Probe.cmp", "Probe.ttl", "Probe.ist"}) {
          // The three main files become byte copies of the backups as they were in the damaged
          // folder.
          EXPECT_EQ(ReadBytes(folder_.Local(name)), damaged[std::string(name) + "~"]) << name;
        }

        // Without backups nothing can be put in place, so nothing is written.
        folder_.Replace(damaged);
        RemoveBackups();
        const auto before = DataFiles();
        writer = Load(false);
        EXPECT_FALSE(writer.loaded);
        // rfind with position 0 checks that the text starts with the problem; what follows depends
        // on why the backups could not be used and is not fixed here.
        EXPECT_EQ(writer.error.rfind(problem + "; the backups cannot be used: ", 0), 0u)
            << writer.error;
        EXPECT_TRUE(DataFiles() == before);
      }
    }
  }
}

// For each of the three files in turn, a store missing it is loaded first with backups and then
// without.
TEST_F(NativeLoadSafetyTest, AStoreMissingSomeOfItsFilesIsNeitherCreatedNorOverwritten) {
  ASSERT_NO_FATAL_FAILURE(BuildTwoSaves(folder_, "ALPHA", "BETA"));
  const std::string alpha = BackupData();
  const auto pristine = folder_.Contents();
  for (const char* missing : {"Probe.cmp", "Probe.ttl", "Probe.ist"}) {
    SCOPED_TRACE(missing);
    // The error text is the path followed by the usual system message for a missing file.
    const std::string missingText = folder_.SystemPath(missing) + " : No such file or directory";

    // With complete backups the writer restores them and a reader reads them.
    folder_.Replace(pristine);
    std::filesystem::remove(folder_.Local(missing));
    const auto withBackups = folder_.Contents();
    // The reader reads the backups in place without copying them back.
    TLoadResult reader = Load(true);
    ASSERT_TRUE(reader.loaded) << reader.error;
    EXPECT_EQ(reader.data, alpha);
    EXPECT_TRUE(folder_.Contents() == withBackups);
    TLoadResult writer = Load(false);
    ASSERT_TRUE(writer.loaded) << writer.error;
    EXPECT_EQ(writer.data, alpha);
    // The writer puts the missing file back from its backup.
    EXPECT_EQ(ReadBytes(folder_.Local(missing)), pristine.at(std::string(missing) + "~"));

    // Without them the files that are left stay exactly as they are.
    folder_.Replace(pristine);
    std::filesystem::remove(folder_.Local(missing));
    RemoveBackups();
    const auto before = folder_.Contents();
    reader = Load(true);
    EXPECT_FALSE(reader.loaded);
    EXPECT_EQ(reader.error, missingText);
    EXPECT_TRUE(folder_.Contents() == before);
    writer = Load(false);
    EXPECT_FALSE(writer.loaded);
    // The writer refuses to make a fresh store over the two files that remain; only the start of
    // its text is fixed.
    EXPECT_EQ(writer.error.rfind(missingText + "; the other DB files are there", 0), 0u)
        << writer.error;
    // Only the store's own log tells of the failure.
    auto after = folder_.Contents();
    after.erase("Probe.log");
    auto expected = before;
    expected.erase("Probe.log");
    EXPECT_TRUE(after == expected);
    // Compared again file by file so a failure names the file that changed.
    for (const auto& [name, bytes] : expected) {
      EXPECT_EQ(ReadBytes(folder_.Local(name)), bytes) << name;
    }
  }
}

// In an empty folder the reader fails naming the computers file, and the folder stays empty,
// without even a log.
TEST_F(NativeLoadSafetyTest, AReaderCreatesNothing) {
  TLoadResult reader = Load(true);
  EXPECT_FALSE(reader.loaded);
  EXPECT_EQ(reader.error, folder_.SystemPath("Probe.cmp") + " : No such file or directory");
  EXPECT_TRUE(folder_.Contents().empty());
}

// A journal with no data files: the reader stops at the journal, while the writer removes it and
// makes a new empty store whose computers file is 230 bytes, a header with no records.
TEST_F(NativeLoadSafetyTest, AJournalWithoutAnyFileOfTheStoreIsClearedByTheWriter) {
  WriteBytes(folder_.Local("Probe.jnl"), {'?', '\n'});
  TLoadResult reader = Load(true);
  EXPECT_FALSE(reader.loaded);
  EXPECT_EQ(reader.error.rfind(folder_.SystemPath("Probe.jnl") + " : a save is in progress", 0), 0u)
      << reader.error;
  TLoadResult writer = Load(false);
  ASSERT_TRUE(writer.loaded) << writer.error;
  EXPECT_FALSE(std::filesystem::exists(folder_.Local("Probe.jnl")));
  EXPECT_EQ(ReadBytes(folder_.Local("Probe.cmp")).size(), 230u);
}

// The change in memory is allowed, but each call that would write is refused and no file operation
// happens.
TEST_F(NativeLoadSafetyTest, AReadOnlyStoreRefusesEveryWrite) {
  ASSERT_NO_FATAL_FAILURE(BuildTwoSaves(folder_, "ALPHA", "BETA"));
  const auto before = folder_.Contents();
  auto files = std::make_shared<THookedFiles>();
  {
    TSoftwareDataBase store(files);
    std::string error;
    ASSERT_TRUE(store.LoadReadOnly(folder_.StorePath(), error)) << error;
    ASSERT_TRUE(store.ComputerUpdateHWUserInfo(FullMachine("GAMMA"), true, error)) << error;
    EXPECT_FALSE(store.Save(error));
    EXPECT_EQ(error, "Cannot save DB : the DB was loaded read-only");
    EXPECT_FALSE(store.Backup("~", error));
    EXPECT_EQ(error, "Cannot backup DB with extention \"~\" : the DB was loaded read-only");
    EXPECT_FALSE(store.Restore("~", error));
    EXPECT_EQ(error, "Cannot restore DB from extention \"~\" : the DB was loaded read-only");
  }
  EXPECT_EQ(files->Changes(), 0);
  EXPECT_TRUE(folder_.Contents() == before);
}

// Cut to 100 bytes, the titles file is shorter than the 230-byte header the files start with; the
// load fails, and a store that never loaded refuses to save, leaving the data files as they were.
TEST_F(NativeLoadSafetyTest, AStoreThatFailedToLoadIsNotSaved) {
  ASSERT_NO_FATAL_FAILURE(BuildTwoSaves(folder_, "ALPHA", "BETA"));
  TBytes bytes = ReadBytes(folder_.Local("Probe.ttl"));
  bytes.resize(100);
  WriteBytes(folder_.Local("Probe.ttl"), bytes);
  const auto before = DataFiles();
  TSoftwareDataBase store;
  std::string error;
  ASSERT_FALSE(store.Load(folder_.StorePath(), error));
  EXPECT_FALSE(store.Save(error));
  EXPECT_EQ(error, "Cannot save DB : the DB is not loaded");
  EXPECT_TRUE(DataFiles() == before);
}

TEST_F(NativeLoadSafetyTest, DamagedRecordsAreReportedOnceEachWithTheirPosition) {
  {
    TSoftwareDataBase store;
    std::string error;
    ASSERT_TRUE(store.Load(folder_.StorePath(), error)) << error;
    TStringList titles;
    titles.Add("Office");
    titles.Add("Zip");
    for (const char* name : {"PC0", "PC1", "PC2"}) {
      ASSERT_TRUE(store.ComputerUpdateHWUserInfo(FullMachine(name), true, error)) << error;
      ASSERT_TRUE(store.ComputerUpdateInstalls(name, titles, error)) << error;
    }
    ASSERT_TRUE(store.Save(error)) << error;
  }
  // Records start after a 230-byte header: computers every 765 bytes, titles every 134,
  // installations every 13. Each computer has two installations, so PC0 holds installation records
  // 0 and 1 and PC2 holds 4 and 5.
  TBytes computers = ReadBytes(folder_.Local("Probe.cmp"));
  computers[230 + 765 + 117] = 29;  // PC1's comment length
  WriteBytes(folder_.Local("Probe.cmp"), computers);
  TBytes titles = ReadBytes(folder_.Local("Probe.ttl"));
  titles[230 + 134 + 1] = 200;  // the second title's length
  WriteBytes(folder_.Local("Probe.ttl"), titles);
  TBytes installs = ReadBytes(folder_.Local("Probe.ist"));
  PutU32(installs, 230 + 5 * 13 + 9, 134 * 7);  // PC2's second title points past the titles
  PutU32(installs, 230 + 1 * 13 + 5, 12);       // PC0's second one points into a record
  WriteBytes(folder_.Local("Probe.ist"), installs);

  // Reports come in file order, computers, titles, installations, then by position; an
  // installation whose computer link is broken cannot name its computer, and a title record names
  // none.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Damaged computer record at position 765: the text length 29 of field Comment exceeds "
       "its 28 characters",
       "PC1"},
      {"Damaged title record at position 134: the text length 200 of its title exceeds its 128 "
       "characters",
       ""},
      {"Damaged installation record at position 13: it refers to no computer record (position "
       "12)",
       ""},
      {"Damaged installation record at position 65: it refers to no title record (position 938)",
       "PC2"},
  };
  // Reader and writer report the same damage in the same way.
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "reader" : "writer");
    TLoadResult result = Load(readOnly);
    ASSERT_TRUE(result.loaded) << result.error;
    ASSERT_EQ(result.reports.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(result.reports[i].message, expected[i].first);
      EXPECT_EQ(result.reports[i].computer, expected[i].second);
      EXPECT_EQ(result.reports[i].level, 4);
      EXPECT_EQ(result.reports[i].procedure, "TSoftwareDataBase.Load");
    }
  }
}

// 150 installation records of 0xEE bytes: the first 100 are reported one by one, the hundredth at
// position 99 × 13 = 1287, and one more report counts the 50 left.
TEST_F(NativeLoadSafetyTest, AFileFullOfDamageIsReportedInPart) {
  {
    TSoftwareDataBase store;
    std::string error;
    ASSERT_TRUE(store.Load(folder_.StorePath(), error)) << error;
  }
  TBytes installs = ReadBytes(folder_.Local("Probe.ist"));
  installs.resize(230 + 150 * 13, 0xEE);
  WriteBytes(folder_.Local("Probe.ist"), installs);
  TLoadResult result = Load(false);
  ASSERT_TRUE(result.loaded) << result.error;
  ASSERT_EQ(result.reports.size(), 101u);
  EXPECT_EQ(result.reports[99].message.rfind("Damaged installation record at position 1287: ", 0),
            0u);
  EXPECT_EQ(result.reports[100].message, "50 further damaged installation records are not listed");
}

TEST_F(NativeLoadSafetyTest, APathWithABackslashNamesTheSameFiles) {
  ASSERT_NO_FATAL_FAILURE(BuildTwoSaves(folder_, "ALPHA", "BETA"));
  const std::string path = folder_.SystemPath("Probe.cmp");
  // The directory part is kept and the file name joined with a backslash, as a Windows path would
  // be.
  const std::string windowsStyle = path.substr(0, path.rfind('/')) + "\\Probe.cmp";
  TSoftwareDataBase store;
  std::string error;
  ASSERT_TRUE(store.LoadReadOnly(windowsStyle, error)) << error;
  // Finding BETA shows that the same saved store was read.
  EXPECT_GE(store.ComputerFind("BETA"), 0);
}

}  // namespace
}  // namespace quenlar::native_test
