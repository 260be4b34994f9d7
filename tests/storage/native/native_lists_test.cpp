// Due lists and the other lists over all computers.
#include <gtest/gtest.h>

#include "native_test_util.h"
#include "storage/native/software_database.h"

namespace quenlar::native_test {
namespace {

const TDateTime kNow = EncodeDateTime(2024, 3, 15, 10, 30, 0, 0);

// SetUp adds six computers whose scans are stamped by moving the frozen clock back; GONE is marked
// inactive, and only NEVER-SW has no software scan.
class NativeListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(store_.Load(folder_.StorePath(), error)) << error;
    // name, platform, online, scanned days ago (hardware, user, software; -1 = never)
    Add("NT-ON", 500, true, 10);
    Add("NT-OFF", 500, false, 10);
    Add("W98-ON", 400, true, 10);
    Add("NT-FRESH", 500, true, 0.5);
    Add("NEVER-SW", 500, true, 10);
    Add("GONE", 500, true, 10);
    ASSERT_TRUE(store_.ComputerMarkInactive("GONE", error));
    // All but NEVER-SW got a software scan with their hardware scan.
    for (const char* name : {"NT-ON", "NT-OFF", "W98-ON", "NT-FRESH", "GONE"}) {
      // The software scan gets the same age as the hardware scan: half a day for NT-FRESH, ten
      // days for the rest.
      clock_.Set(kNow - (std::string(name) == "NT-FRESH" ? 0.5 : 10));
      ASSERT_TRUE(store_.ComputerUpdateInstalls(name, TStringList(), error));
    }
    // Back to the present, from which the lists measure their intervals.
    clock_.Set(kNow);
  }
  // The clock is moved first so the update is stamped daysAgo days before kNow. Platform 500 gets
  // major version 6 and any other platform 4; the software list hands these on.
  void Add(const std::string& name, std::int32_t platform, bool online, double daysAgo) {
    clock_.Set(kNow - daysAgo);
    TMachineInfoRec_QS2 machine = FullMachine(name);
    machine.PlatformID = platform;
    machine.VersionMajor = platform == 500 ? 6 : 4;
    std::string error;
    ASSERT_TRUE(store_.ComputerUpdateHWUserInfo(machine, online, error)) << error;
  }
  // Joins the names with commas; an empty list gives an empty text.
  static std::string Names(const TStringList& list) {
    std::string names;
    for (std::size_t i = 0; i < list.Count(); ++i) names += (i ? "," : "") + list[i];
    return names;
  }

  TFrozenClock clock_{kNow};
  TStoreFolder folder_;
  TSoftwareDataBase store_;
};

// With an interval of 1.0 day, NT-FRESH (half a day old) is never due and the inactive GONE is
// never listed. The cases show the flags: offline adds NT-OFF, older adds the platform 400
// computer and nt the platform 500 ones. At 20 days no ten-day-old scan is due.
TEST_F(NativeListsTest, HardwareAndUserListsFilterByTheFlags) {
  struct TCase {
    bool offline, older, nt;
    const char* expected;
  };
  const std::vector<TCase> cases = {
      {true, true, true, "NT-ON,NT-OFF,W98-ON,NEVER-SW"},
      {false, true, true, "NT-ON,W98-ON,NEVER-SW"},
      {true, false, true, "NT-ON,NT-OFF,NEVER-SW"},
      {true, true, false, "W98-ON"},
      {false, false, false, ""},
  };
  TStringList list;
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.expected);
    store_.ComputersGetDueHWUpdate(list, test.offline, test.older, test.nt, 1.0);
    EXPECT_EQ(Names(list), test.expected);
    store_.ComputersGetDueUserUpdate(list, test.offline, test.older, test.nt, 1.0);
    EXPECT_EQ(Names(list), test.expected);
  }
  store_.ComputersGetDueHWUpdate(list, true, true, true, 20.0);
  EXPECT_EQ(Names(list), "");
}

TEST_F(NativeListsTest, SoftwareListCarriesTheMajorVersion) {
  TStringList list;
  store_.ComputersGetDueSWUpdate(list, false, false, true, 1.0);
  EXPECT_EQ(Names(list), "NT-ON,NEVER-SW");
  ASSERT_EQ(list.Count(), 2u);
  // Objects carries the major version set in Add: 6 for platform 500, 4 for platform 400.
  EXPECT_EQ(list.Objects(0), 6);
  store_.ComputersGetDueSWUpdate(list, true, true, false, 1.0);
  EXPECT_EQ(Names(list), "W98-ON");
  EXPECT_EQ(list.Objects(0), 4);
}

// Interval zero does not mean every scan is due: NT-FRESH, scanned half a day ago, is left out,
// and only the computer with no software scan is listed.
TEST_F(NativeListsTest, SoftwareIntervalZeroTakesOnlyNeverScannedComputers) {
  TStringList list;
  store_.ComputersGetDueSWUpdate(list, true, true, true, 0);
  EXPECT_EQ(Names(list), "NEVER-SW");
}

TEST_F(NativeListsTest, OnlineListIgnoresTheFlagsButNotDeletion) {
  TStringList list;
  store_.ComputersGetDueOnlineUpdate(list, 1.0);
  // NT-OFF was never online, so it is due as well.
  EXPECT_EQ(Names(list), "NT-ON,NT-OFF,W98-ON,NEVER-SW");
  std::string error;
  // Once NT-OFF is reported online it is no longer due within the interval.
  ASSERT_TRUE(store_.ComputerUpdateOnlineStatus("NT-OFF", true, false, error));
  store_.ComputersGetDueOnlineUpdate(list, 1.0);
  EXPECT_EQ(Names(list), "NT-ON,W98-ON,NEVER-SW");
}

TEST_F(NativeListsTest, NotContactedSinceUsesTheUserUpdate) {
  TStringList list;
  // A day back, the ten-day-old computers count as not contacted, NT-FRESH, contacted half a day
  // ago, does not, and GONE is left out; eleven days back none qualifies.
  store_.ComputersGetNotContactedSince(kNow - 1, list);
  EXPECT_EQ(Names(list), "NT-ON,NT-OFF,W98-ON,NEVER-SW");
  store_.ComputersGetNotContactedSince(kNow - 11, list);
  EXPECT_EQ(Names(list), "");
}

TEST_F(NativeListsTest, ListsAreClearedFirstAndCountActiveRecords) {
  TStringList list;
  list.Add("stale");
  store_.ComputersGetAll(list);
  EXPECT_EQ(Names(list), "NT-ON,NT-OFF,W98-ON,NT-FRESH,NEVER-SW,GONE");
  store_.ComputersGetActive(list);
  EXPECT_EQ(Names(list), "NT-ON,NT-OFF,W98-ON,NT-FRESH,NEVER-SW");
  const TNativeStatistics statistics = store_.GetStatistics();
  EXPECT_EQ(statistics.Computers, 5);
  EXPECT_EQ(statistics.Version, 2);
  EXPECT_DOUBLE_EQ(statistics.Taken, kNow);
  EXPECT_EQ(store_.ComputerRecordCount(), 6u);
  // Positions count from the first record, 765 bytes apart, so the sixth record is at 3825; one
  // record past the end gives an empty name. Statistics and ComputersGetActive leave out the
  // inactive GONE, while the record count includes it.
  EXPECT_EQ(store_.ComputerPosition(5), 5 * 765);
  EXPECT_EQ(store_.ComputerNameAt(store_.ComputerPosition(5)), "GONE");
  EXPECT_TRUE(store_.ComputerDeleted(store_.ComputerPosition(5)));
  EXPECT_EQ(store_.ComputerNameAt(6 * 765), "");
}

}  // namespace
}  // namespace quenlar::native_test
