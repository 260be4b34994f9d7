// Whole scan runs of the built probe over a small lab: the passes a computer gets, a computer
// that fails and is skipped by the later passes, the name filter, discovery switched off, record
// ageing in both stores, a second probe during a run, and a new database filled from the native
// store before the passes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "../lab/lab_fixture.h"
#include "../lab/workstation_host.h"
#include "probe_run_fixture.h"
#include "run_program.h"
#include "storage/jet/dm_quenlar_db.h"
#include "storage/jet/jet_connection.h"
#include "storage/jet/jet_query.h"
#include "storage/native/software_database.h"
#include "util/clock_for_tests.h"

namespace quenlar {
namespace {

// Domain DEMO: PC1 (its controller), WS1 and WS2 answer, PC2 is offline.
class ProbeScanRunTest : public ProbeRunTest {
 protected:
  TLabFixture lab_;
  std::string binDir_ = std::getenv("QUENLAR_BIN_DIR");

  void SetUp() override {
    ProbeRunTest::SetUp();
    SetMachineValue("JetDB", binDir_ + "/Quenlar.mdb");
    lab_.Write("hosts/PC1.ini", WorkstationHost("PC1", "127.1.0.2", true, "admin"));
    lab_.Write("hosts/PC2.ini", WorkstationHost("PC2", "127.1.0.3", false, ""));
    lab_.Write("hosts/WS1.ini", WorkstationHost("WS1", "127.1.0.21", true, "jdoe"));
    lab_.Write("hosts/WS2.ini", WorkstationHost("WS2", "127.1.0.22", true, ""));
  }

  TProgramRun Run(const std::vector<std::string>& args = {}) {
    return RunProgram("skarvo", args, {{"QUENLAR_LAB_DIR", lab_.Dir().string()}});
  }

  // Main-section keys; the domain DEMO is the discovery source.
  void Settings(const std::string& keys, const std::string& extra = "") {
    WriteSettings("Verbose=1\r\n" + keys, "[Domains]\r\nDomains0=DEMO\r\n" + extra);
  }
  // Every kind of information due again at once.
  static std::string AllDue() {
    return "SoftwareInfoInterval=0.000001\r\nMachineInfoInterval=0.000001\r\n"
           "UserInfoInterval=0.000001\r\nPingInfoInterval=0.000001\r\n";
  }
  static std::string NoneDue() {
    return "SoftwareInfoInterval=1000\r\nMachineInfoInterval=1000\r\nUserInfoInterval=1000\r\n"
           "PingInfoInterval=1000\r\n";
  }

  bool Logged(const std::string& message) const {
    auto messages = Messages(Events());
    return std::find(messages.begin(), messages.end(), message) != messages.end();
  }
  // The filed events of the last run: from the line the probe files when it starts.
  TzsEventArray LastRun() const {
    TzsEventArray events = Events();
    auto begin = std::find_if(events.rbegin(), events.rend(), [](const TzsEventRecord& e) {
      return e.Procedure == "TNetProbe.create";
    });
    return TzsEventArray(begin == events.rend() ? events.begin() : std::prev(begin.base()),
                         events.end());
  }
  static std::vector<std::string> ScanCounts(const TzsEventArray& events) {
    std::vector<std::string> counts;
    for (const auto& e : events) {
      if (e.Message.rfind("Scanning ", 0) == 0) counts.push_back(e.Message);
    }
    return counts;
  }
  // Computers a worker started on in these events.
  static std::multiset<std::string> Resumed(const TzsEventArray& events) {
    std::multiset<std::string> computers;
    for (const auto& e : events) {
      if (e.Procedure == "TNetInfoThread.Execute" && e.Message.ends_with(" : RESUMED")) {
        computers.insert(e.Computer);
      }
    }
    return computers;
  }

  struct TJetComputer {
    bool online = false;
    std::string user;
    std::string os;
    bool deleted = false;
  };
  std::map<std::string, TJetComputer> JetComputers() const {
    std::map<std::string, TJetComputer> computers;
    TJetConnection connection;
    connection.Open(data_.Path().string() + "/qsr.mdb");
    TJetQuery query(connection);
    query.SetSQL(
        "SELECT ComputerName, IsOnline, UserName, OSProductName, DeletedDate FROM Computers;");
    for (query.Open(); !query.Eof(); query.Next()) {
      computers[query.AsString("ComputerName")] =
          TJetComputer{query.AsBool("IsOnline"), query.AsString("UserName"),
                       query.AsString("OSProductName"), !query.IsNull("DeletedDate")};
    }
    return computers;
  }
  std::vector<std::string> JetInstalls(const std::string& computer) const {
    TdmQuenlar_DB db;
    db.OpenDatabase(data_.Path().string() + "/qsr.mdb");
    TStringList list;
    db.GetInstallListByComputerName(computer, list);
    auto titles = list.ToVector();
    std::sort(titles.begin(), titles.end());
    return titles;
  }
  std::unique_ptr<TSoftwareDataBase> Native() const {
    auto store = std::make_unique<TSoftwareDataBase>();
    std::string error;
    EXPECT_TRUE(store->LoadReadOnly(data_.Path().string() + "/Probe.cmp", error)) << error;
    return store;
  }
};

TEST_F(ProbeScanRunTest, ANewComputerGetsEveryKindOfInformationInBothStores) {
  Settings("");
  auto run = Run();
  EXPECT_EQ(run.exitCode, 0);
  auto events = LastRun();
  EXPECT_EQ(
      ScanCounts(events),
      (std::vector<std::string>{"Scanning 4 computers for software, hardware and user information.",
                                "Scanning 0 computers for hardware and user information.",
                                "Scanning 0 computers for user information.",
                                "Scanning 0 computers for online status."}));
  EXPECT_TRUE(Logged("WAIT_OBJECT_0 : The state of the specified object is signaled."));
  EXPECT_TRUE(Logged("Completed Network Scan."));

  auto jet = JetComputers();
  ASSERT_EQ(jet.size(), 3u);  // the offline PC2 never answered, so it is not stored
  EXPECT_TRUE(jet["WS1"].online);
  EXPECT_EQ(jet["WS1"].os, "Microsoft Windows 7 Professional");
  EXPECT_NE(jet["WS1"].user.find("jdoe"), std::string::npos) << jet["WS1"].user;
  // The operating system counts as installed software.
  const std::vector<std::string> titles = {"Adobe Reader 9", "Microsoft Windows 7 Professional",
                                           "WS1 Tools"};
  EXPECT_EQ(JetInstalls("WS1"), titles);

  auto native = Native();
  TMachineInfoRec_QS2 record;
  TStringList installed, removed;
  std::string error;
  ASSERT_TRUE(native->ComputerGetRecord("WS1", record, installed, removed, error)) << error;
  EXPECT_EQ(record.OSProductName, "Windows 7");  // the native record keeps the version's name
  EXPECT_NE(record.UserName.find("jdoe"), std::string::npos);
  EXPECT_EQ(record.Drives.size(), 1u);
  installed.Sort();
  EXPECT_EQ(installed.ToVector(), titles);
  EXPECT_EQ(native->ComputerFind("PC2"), -1);
  EXPECT_EQ(std::filesystem::file_size(data_.Path() / "ScanStats.dat"), 140u);
}

TEST_F(ProbeScanRunTest, AComputerThatFailsInTheSoftwarePassIsSkippedByTheLaterPasses) {
  Settings("");
  Run();
  // WS2 goes away; everything is due again.
  lab_.Write("hosts/WS2.ini", WorkstationHost("WS2", "127.1.0.22", false, ""));
  Settings(AllDue());
  Run({"/NoDiscover"});
  auto events = LastRun();
  auto counts = ScanCounts(events);
  ASSERT_EQ(counts.size(), 4u);
  EXPECT_EQ(counts[0], "Scanning 3 computers for software, hardware and user information.");
  EXPECT_EQ(counts[1], "Scanning 2 computers for hardware and user information.");
  // The hardware pass has just brought the others' user and online state up to date; whether
  // they are due again depends on how long it took, but WS2 is never among them.
  EXPECT_NE(counts[2], "Scanning 3 computers for user information.");
  EXPECT_NE(counts[3], "Scanning 3 computers for online status.");
  EXPECT_EQ(Resumed(events).count("WS2"), 1u);
  EXPECT_GE(Resumed(events).count("WS1"), 2u);  // software and hardware passes at least
  for (const auto& e : events) {
    if (e.Procedure == "TNetProbe.PingOnSuccessEx") {
      EXPECT_NE(e.Computer, "WS2");
    }
  }
  EXPECT_FALSE(JetComputers()["WS2"].online);
  EXPECT_TRUE(JetComputers()["WS1"].online);
  auto native = Native();
  TSoftwareDataBase::TComputerRecord bytes;
  ASSERT_TRUE(native->ComputerReadRecord(native->ComputerFind("WS2"), bytes));
  EXPECT_FALSE(native::ComputerOnlineFlag(bytes.data()));
  ASSERT_TRUE(native->ComputerReadRecord(native->ComputerFind("WS1"), bytes));
  EXPECT_TRUE(native::ComputerOnlineFlag(bytes.data()));
}

TEST_F(ProbeScanRunTest, AnIncludeOnlyListProbesOnlyItsNames) {
  Settings("ComputerListEnabled=1\r\nUseExcludeFile=0\r\n",
           "[ComputerIncludeExcludeList]\r\nComputerIncludeExcludeList0=WS1\r\n");
  Run();
  auto events = LastRun();
  EXPECT_FALSE(Logged("Discovery - scanning for new nodes."));
  EXPECT_EQ(Resumed(events), (std::multiset<std::string>{"WS1"}));
  auto jet = JetComputers();
  ASSERT_EQ(jet.size(), 1u);
  EXPECT_TRUE(jet.count("WS1"));
}

TEST_F(ProbeScanRunTest, NoDiscoverInAnyCaseSkipsDiscovery) {
  Settings("");
  Run({"/nodiscover"});
  EXPECT_FALSE(Logged("Discovery - scanning for new nodes."));
  EXPECT_EQ(ScanCounts(LastRun()).front(),
            "Scanning 0 computers for software, hardware and user information.");
  EXPECT_TRUE(JetComputers().empty());
}

TEST_F(ProbeScanRunTest, OldComputersAreMarkedInactiveInBothStores) {
  Settings(NoneDue());
  Run({"/NoDiscover"});  // creates both stores
  {
    // Written ten days ago, as far as the stores can tell.
    TTestClockScope clock(Now() - 10);
    TMachineInfoRec_QS2 record;
    record.ComputerName = "STALE-PC";
    record.PlatformID = 500;
    record.VersionMajor = 5;
    record.LastUserUpdate = Now();
    record.LastHWUpdate = Now();
    record.LastSWUpdate = Now();
    record.LastOnline = Now();
    TdmQuenlar_DB db;
    db.OpenDatabase(data_.Path().string() + "/qsr.mdb");
    db.UpdateComputerHWUserInfo(record, false);
    TSoftwareDataBase store;
    std::string error;
    ASSERT_TRUE(store.Load(data_.Path().string() + "/Probe.cmp", error)) << error;
    ASSERT_TRUE(store.ComputerUpdateHWUserInfo(record, true, error)) << error;
    ASSERT_TRUE(store.Save(error)) << error;
  }
  Settings(NoneDue() + "MaxRecordAge=5\r\n");
  Run({"/NoDiscover"});
  EXPECT_TRUE(Logged("1 : Computers marked inactive."));
  EXPECT_TRUE(Logged("STALE-PC marked Inactive."));
  EXPECT_TRUE(JetComputers()["STALE-PC"].deleted);
  TStringList active;
  Native()->ComputersGetActive(active);
  EXPECT_TRUE(active.Empty());
}

TEST_F(ProbeScanRunTest, ANewDatabaseBesideANativeStoreIsFilledBeforeThePasses) {
  SetMachineValue("JetDB", (data_.Path() / "no-template.mdb").string());
  Settings("");
  Run();  // the native store alone
  ASSERT_FALSE(std::filesystem::exists(data_.Path() / "qsr.mdb"));
  SetMachineValue("JetDB", binDir_ + "/Quenlar.mdb");
  Settings(NoneDue());
  Run({"/NoDiscover"});
  auto messages = Messages(LastRun());
  auto at = [&](const std::string& message) {
    return std::find(messages.begin(), messages.end(), message) - messages.begin();
  };
  for (const char* message : {"Importing native database.", "Importing 3 records.",
                              "Importing WS1...", "Database import complete."}) {
    EXPECT_LT(at(message), static_cast<long>(messages.size())) << message;
  }
  EXPECT_LT(at("Database import complete."),
            at("Scanning 0 computers for software, hardware and user information."));
  auto jet = JetComputers();
  EXPECT_EQ(jet.size(), 3u);
  EXPECT_EQ(jet["WS1"].os, "Windows 7");  // as the native record keeps it
  EXPECT_EQ(JetInstalls("WS1"),
            (std::vector<std::string>{"Adobe Reader 9", "Microsoft Windows 7 Professional",
                                      "WS1 Tools"}));
}

TEST_F(ProbeScanRunTest, ASecondProbeDuringARunTouchesNothing) {
  // WS1 takes a while for every call, so the first run is still busy with it.
  lab_.Write("hosts/WS1.ini",
             WorkstationHost("WS1", "127.1.0.21", true, "jdoe", "[Faults]\ndelay_ms = 300\n"));
  Settings("");
  pid_t first = StartProgram("skarvo", {}, {{"QUENLAR_LAB_DIR", lab_.Dir().string()}});
  // Once the first run is in its software pass, a second one is started.
  for (int i = 0; i < 600 && !Logged("Creating 4 threads."); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(Logged("Creating 4 threads."));
  auto storeBefore = std::filesystem::last_write_time(data_.Path() / "Probe.cmp");
  auto second = Run({"/NoDiscover"});
  EXPECT_EQ(second.exitCode, 0);
  auto events = Events();
  auto running = std::find_if(events.begin(), events.end(), [](const TzsEventRecord& e) {
    return e.Message == "skarvo already running, terminating.";
  });
  ASSERT_NE(running, events.end());
  EXPECT_EQ(running->Level, 3);
  EXPECT_EQ(std::filesystem::last_write_time(data_.Path() / "Probe.cmp"), storeBefore);
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The first run went on to its end and stored what it found.
  EXPECT_TRUE(Logged("Database Compacted : " + data_.Path().string() + "/qsr.mdb"));
  EXPECT_EQ(JetComputers().size(), 3u);
}

TEST_F(ProbeScanRunTest, APassThatOutlivesItsWaitIsLeftAndTheRunStillEnds) {
  // One worker, and every computer takes seconds per call: the software pass cannot end within
  // 8 x 300 ms.
  for (const char* name : {"WS1", "WS2", "PC1"}) {
    std::string address = name == std::string("PC1")   ? "127.1.0.2"
                          : name == std::string("WS1") ? "127.1.0.21"
                                                       : "127.1.0.22";
    lab_.Write(std::string("hosts/") + name + ".ini",
               WorkstationHost(name, address, true, "", "[Faults]\ndelay_ms = 2000\n"));
  }
  Settings("MaxThreads=1\r\nProbeTimeOut=300\r\n");
  auto run = Run();
  EXPECT_EQ(run.exitCode, 0);
  auto events = LastRun();
  auto timedOut = std::find_if(events.begin(), events.end(), [](const TzsEventRecord& e) {
    return e.Message.rfind("WAIT_TIMEOUT : ", 0) == 0;
  });
  ASSERT_NE(timedOut, events.end());
  EXPECT_EQ(timedOut->Level, 4);
  EXPECT_EQ(timedOut->Procedure, "TNetProbe.ExecSoftwareProbe");
  EXPECT_EQ(events.back().Message, "Destroy : skarvo 1.0.0.0");
  EXPECT_TRUE(Logged("Database Compacted : " + data_.Path().string() + "/qsr.mdb"));
  // Both stores are whole for the next run.
  Native();
  EXPECT_NO_THROW(JetComputers());
}

TEST_F(ProbeScanRunTest, ADatabaseThatRefusesWritesCostsOnlyItsOwnRecords) {
  Settings("");
  Run();
  {
    // Every change to a computer's row now fails, as a full disk would make it.
    TJetConnection connection;
    connection.Open(data_.Path().string() + "/qsr.mdb");
    TJetQuery trigger(connection);
    trigger.SetSQL(
        "CREATE TRIGGER RefuseWrites BEFORE UPDATE ON Computers "
        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
    trigger.ExecSQL();
  }
  Settings(AllDue());
  Run({"/NoDiscover"});
  auto events = LastRun();
  auto refused = std::find_if(events.begin(), events.end(), [](const TzsEventRecord& e) {
    return e.Procedure == "TdmQuenlar_DB.UpdateComputerHWUserInfo" && e.Level == 3;
  });
  EXPECT_NE(refused, events.end());
  // The native store still took every result, and the run went to its end.
  EXPECT_EQ(events.back().Message, "Destroy : skarvo 1.0.0.0");
  auto native = Native();
  TMachineInfoRec_QS2 record;
  TStringList installed, removed;
  std::string error;
  ASSERT_TRUE(native->ComputerGetRecord("WS1", record, installed, removed, error)) << error;
  EXPECT_GT(record.LastHWUpdate, events.front().Time - 1e-6);
}

TEST_F(ProbeScanRunTest, ANativeStoreThatCannotBeSavedKeepsItsLastState) {
  Settings("");
  Run();
  // Saving backs the files up first; a folder where a backup goes makes every save fail.
  std::filesystem::remove(data_.Path() / "Probe.cmp~");
  std::filesystem::create_directory(data_.Path() / "Probe.cmp~");
  std::ofstream(data_.Path() / "Probe.cmp~" / "keep") << "x";
  lab_.Write("hosts/WS3.ini", WorkstationHost("WS3", "127.1.0.23", true, ""));
  Settings(AllDue());
  Run();
  auto events = LastRun();
  auto failed = std::count_if(events.begin(), events.end(), [](const TzsEventRecord& e) {
    return e.Message.rfind("could not save database : ", 0) == 0 && e.Level == 3;
  });
  EXPECT_GE(failed, 1);
  EXPECT_EQ(events.back().Message, "Destroy : skarvo 1.0.0.0");
  // The database has the new computer; the native store is as the first run left it.
  EXPECT_TRUE(JetComputers().count("WS3"));
  auto native = Native();
  EXPECT_EQ(native->ComputerFind("WS3"), -1);
  EXPECT_GE(native->ComputerFind("WS1"), 0);
}

}  // namespace
}  // namespace quenlar
