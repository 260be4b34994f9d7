// The ping pass of a run inside this process, with echoes of known round trips: the mean that
// reaches the statistics sample and the online state each reply leaves in the store.
#include <gtest/gtest.h>

#include <map>

#include "probe/net_probe.h"
#include "probe_run_fixture.h"
#include "storage/native/native_computer_record.h"
#include "storage/native/software_database.h"
#include "storage/stats/stats_log.h"
#include "util/clock_for_tests.h"

namespace quenlar {
namespace {

using ProbePingPassTest = ProbeRunTest;

TEST_F(ProbePingPassTest, TheSampleHoldsTheMeanOfTheSuccessfulEchoes) {
  const std::map<std::string, std::uint32_t> roundTrips = {{"A", 10}, {"B", 20}, {"C", 40}};
  {
    // Seen online yesterday: due for the online check only.
    TTestClockScope clock(Now() - 1);
    TSoftwareDataBase store;
    std::string error;
    ASSERT_TRUE(store.Load(data_.Path().string() + "/Probe.cmp", error)) << error;
    for (const char* name : {"A", "B", "C", "D"}) {
      TMachineInfoRec_QS2 record;
      record.ComputerName = name;
      record.PlatformID = 500;
      record.VersionMajor = 6;
      ASSERT_TRUE(store.ComputerUpdateHWUserInfo(record, true, error)) << error;
      TStringList titles;
      titles.Add("Editor");
      ASSERT_TRUE(store.ComputerUpdateInstalls(name, titles, error)) << error;
    }
    ASSERT_TRUE(store.Save(error)) << error;
  }
  WriteSettings(
      "SoftwareInfoInterval=1000\r\nMachineInfoInterval=1000\r\nUserInfoInterval=1000\r\n"
      "PingInfoInterval=0.5\r\n");
  TDateTime before = Now();
  {
    TNetProbe probe(false);
    probe.SetPingEcho([&](const std::string& host, std::uint32_t timeoutMS) {
      TICMPReply reply;
      reply.Host = host;
      reply.TimeoutMS = timeoutMS;
      auto known = roundTrips.find(host);
      reply.Success = known != roundTrips.end();
      reply.RoundTripMS = reply.Success ? known->second : 0;
      reply.Status = reply.Success ? "IP_SUCCESS" : "IP_REQ_TIMED_OUT";
      return reply;
    });
    probe.UpdateData(false, false);
  }
  auto samples = ReadStatsRange((data_.Path() / "ScanStats.dat").string(), before, Now() + 1);
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].AvgPingMS, 23);  // 70 ms over three echoes

  TSoftwareDataBase store;
  std::string error;
  ASSERT_TRUE(store.LoadReadOnly(data_.Path().string() + "/Probe.cmp", error)) << error;
  for (const char* name : {"A", "B", "C", "D"}) {
    TSoftwareDataBase::TComputerRecord bytes;
    ASSERT_TRUE(store.ComputerReadRecord(store.ComputerFind(name), bytes));
    EXPECT_EQ(native::ComputerOnlineFlag(bytes.data()), roundTrips.count(name) == 1) << name;
  }
}

}  // namespace
}  // namespace quenlar
