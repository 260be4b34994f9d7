// Whatever file operation of a save fails, or wherever the program stops, a later load finds
// either the set before the save or the set it was writing.
#include <gtest/gtest.h>

#include "native_test_util.h"
#include "storage/native/software_database.h"

namespace quenlar::native_test {
namespace {

const TDateTime kNow = EncodeDateTime(2024, 3, 15, 10, 30, 0, 0);

std::string Snapshot(TSoftwareDataBase& store) {
  TStringList computers;
  TStringList installs;
  store.ComputersGetAll(computers);
  store.InstallsGetList(installs, false);
  return computers.Text() + "|" + installs.Text();
}

void Fill(TSoftwareDataBase& store, const std::string& name, const TStringList& titles) {
  std::string error;
  ASSERT_TRUE(store.ComputerUpdateHWUserInfo(FullMachine(name), true, error)) << error;
  ASSERT_TRUE(store.ComputerUpdateInstalls(name, titles, error)) << error;
}

struct TOutcome {
  bool saved = false;
  bool faultHit = false;
  std::string loaded;
};

// Builds the old set (saved twice, so that backups exist), changes it, saves through files that
// fail at operation `failAt`, and loads the result with healthy files.
TOutcome RunSave(long failAt, bool crash, std::string& oldSet, std::string& newSet) {
  TFrozenClock clock(kNow);
  TStoreFolder folder;
  TStringList titles;
  titles.Add("Office");
  titles.Add("Zip");
  {
    TSoftwareDataBase store;
    std::string error;
    EXPECT_TRUE(store.Load(folder.StorePath(), error)) << error;
    Fill(store, "OLD", titles);
    EXPECT_TRUE(store.Save(error)) << error;
    EXPECT_TRUE(store.Save(error)) << error;
    oldSet = Snapshot(store);
  }
  TOutcome outcome;
  auto files = std::make_shared<TFaultyFiles>(0, false);
  {
    TSoftwareDataBase store(files);
    std::string error;
    EXPECT_TRUE(store.Load(folder.StorePath(), error)) << error;
    clock.Set(kNow + 1);
    titles.Add("Editor");
    Fill(store, "NEW", titles);
    newSet = Snapshot(store);
    files->Arm(failAt, crash);
    try {
      outcome.saved = store.Save(error);
    } catch (const ENativeStoreError&) {
      outcome.saved = false;  // only the log file failed
    }
    outcome.faultHit = files->Triggered();
  }
  TSoftwareDataBase reader;
  std::string error;
  EXPECT_TRUE(reader.Load(folder.StorePath(), error)) << "fault at " << failAt << ": " << error;
  outcome.loaded = Snapshot(reader);
  return outcome;
}

TEST(NativeSaveFaultsTest, EveryFailingOperationLeavesTheOldOrTheNewSet) {
  for (bool crash : {false, true}) {
    long failAt = 1;
    for (;; ++failAt) {
      SCOPED_TRACE((crash ? "crash at operation " : "failure of operation ") +
                   std::to_string(failAt));
      std::string oldSet;
      std::string newSet;
      const TOutcome outcome = RunSave(failAt, crash, oldSet, newSet);
      ASSERT_NE(oldSet, newSet);
      EXPECT_TRUE(outcome.loaded == oldSet || outcome.loaded == newSet) << outcome.loaded;
      if (outcome.saved) {
        EXPECT_EQ(outcome.loaded, newSet);
      }
      if (!outcome.faultHit) {
        EXPECT_TRUE(outcome.saved);
        break;
      }
      ASSERT_LT(failAt, 100);
    }
    EXPECT_GT(failAt, 6);  // the save did go through backups and all three files
  }
}

}  // namespace
}  // namespace quenlar::native_test
