// Whatever file operation of a save, of the load that repairs after it, or of the creation of a
// store fails, or wherever the program stops, a later load finds a complete set: the one
// before or the one that was being written, and no journal is left behind.
#include <gtest/gtest.h>

#include "fault_points.h"
#include "native_test_util.h"
#include "storage/native/software_database.h"

namespace quenlar::native_test {
namespace {

const TDateTime kNow = EncodeDateTime(2024, 3, 15, 10, 30, 0, 0);

struct TOutcome {
  bool saved = false;
  bool faultHit = false;
  std::string oldSet, newSet;
  std::map<std::string, TBytes> state;  // the folder as the save left it
};

// Builds the old set (whose backups exist), changes it and saves through files that fail at
// operation `failAt`.
TOutcome RunSave(const TStoreFolder& folder, long failAt, bool crash) {
  TOutcome outcome;
  BuildTwoSaves(folder, "OLD", "OLDER");
  auto files = std::make_shared<TFaultyFiles>(0, false);
  {
    TSoftwareDataBase store(files);
    std::string error;
    EXPECT_TRUE(store.Load(folder.StorePath(), error)) << error;
    outcome.oldSet = Snapshot(store);
    TStringList titles;
    titles.Add("Editor");
    EXPECT_TRUE(store.ComputerUpdateHWUserInfo(FullMachine("NEW"), true, error)) << error;
    EXPECT_TRUE(store.ComputerUpdateInstalls("NEW", titles, error)) << error;
    outcome.newSet = Snapshot(store);
    files->Arm(failAt, crash);
    try {
      outcome.saved = store.Save(error);
    } catch (const ENativeStoreError&) {
      outcome.saved = false;  // only the log file failed
    }
    outcome.faultHit = files->Triggered();
  }
  outcome.state = folder.Contents();
  return outcome;
}

// What a healthy writer's load finds; it must find something.
std::string HealthyLoad(const TStoreFolder& folder) {
  TSoftwareDataBase store;
  std::string error;
  EXPECT_TRUE(store.Load(folder.StorePath(), error)) << error;
  EXPECT_FALSE(std::filesystem::exists(folder.Local("Probe.jnl")));
  return Snapshot(store);
}

TEST(NativeSaveFaultsTest, EveryFailingOperationLeavesTheOldOrTheNewSet) {
  for (bool crash : {false, true}) {
    const long points = test::ForEachFaultPoint(crash, [&](long failAt, bool& reached) {
      TFrozenClock clock(kNow);
      TStoreFolder folder;
      const TOutcome outcome = RunSave(folder, failAt, crash);
      ASSERT_NE(outcome.oldSet, outcome.newSet);
      const std::string loaded = HealthyLoad(folder);
      EXPECT_TRUE(loaded == outcome.oldSet || loaded == outcome.newSet) << loaded;
      if (outcome.saved) {
        EXPECT_EQ(loaded, outcome.newSet);
      }
      reached = outcome.faultHit;
      if (!reached) {
        EXPECT_TRUE(outcome.saved);
      }
    });
    EXPECT_GE(points, 8);  // the save did go through backups, journal and all three files
  }
}

// The load that finds a save's journal repairs the files; it may fail or stop anywhere too.
TEST(NativeSaveFaultsTest, EveryFailingOperationOfTheRepairLeavesTheSameSet) {
  TFrozenClock clock(kNow);
  int journalStates = 0;
  for (long saveCrash = 1;; ++saveCrash) {
    TStoreFolder folder;
    const TOutcome outcome = RunSave(folder, saveCrash, true);
    if (!outcome.faultHit) break;
    ASSERT_LT(saveCrash, 100);
    if (outcome.state.count("Probe.jnl") == 0) continue;
    ++journalStates;
    const std::string expected = HealthyLoad(folder);
    for (bool crash : {false, true}) {
      SCOPED_TRACE("save crashed at " + std::to_string(saveCrash));
      test::ForEachFaultPoint(crash, [&](long failAt, bool& reached) {
        folder.Replace(outcome.state);
        auto files = std::make_shared<TFaultyFiles>(failAt, crash);
        {
          TSoftwareDataBase store(files);
          std::string error;
          if (store.Load(folder.StorePath(), error)) {
            EXPECT_EQ(Snapshot(store), expected);
          }
        }
        EXPECT_EQ(HealthyLoad(folder), expected);
        reached = files->Triggered();
      });
    }
  }
  EXPECT_GE(journalStates, 4);  // after the journal, and after each of the three files
}

TEST(NativeSaveFaultsTest, EveryFailingOperationOfACreationLeavesALoadableStore) {
  TBytes legacy = MakeHeader(1, 1, "MachineInfo", 38000.5, 39000.5);
  for (const char* name : {"OLDPC1", "OLDPC2"}) {
    TBytes record(760, 0);
    PutText(record, 88, name);
    legacy.insert(legacy.end(), record.begin(), record.end());
  }
  for (bool crash : {false, true}) {
    const long points = test::ForEachFaultPoint(crash, [&](long failAt, bool& reached) {
      TFrozenClock clock(kNow);
      TStoreFolder folder;
      WriteBytes(folder.Local("Probe.DAT"), legacy);
      auto files = std::make_shared<TFaultyFiles>(failAt, crash);
      {
        TSoftwareDataBase store(files);
        std::string error;
        if (store.Load(folder.StorePath(), error)) {
          EXPECT_EQ(store.ComputerRecordCount(), 2u);
        }
      }
      TSoftwareDataBase store;
      std::string error;
      ASSERT_TRUE(store.Load(folder.StorePath(), error)) << error;
      EXPECT_GE(store.ComputerFind("OLDPC1"), 0);
      EXPECT_EQ(store.ComputerRecordCount(), 2u);
      EXPECT_FALSE(std::filesystem::exists(folder.Local("Probe.jnl")));
      reached = files->Triggered();
    });
    EXPECT_GE(points, 8);
  }
}

}  // namespace
}  // namespace quenlar::native_test
