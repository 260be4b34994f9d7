// Runs the built probe against a prepared machine root and data directory and checks what it
// printed and what it filed in the event log.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "config/reg_settings.h"
#include "inventory/machine_info.h"
#include "platform/mutex/named_mutex.h"
#include "platform/registry/registry.h"
#include "probe/probe_switches.h"
#include "probe_run_fixture.h"
#include "run_program.h"
#include "scoped_env.h"
#include "storage/event_log.h"
#include "storage/native/software_database.h"
#include "temp_dir.h"
#include "util/byte_order.h"
#include "util/clock_for_tests.h"

namespace quenlar {
namespace {

// The data directory has no qsr.ini, so the run stops at the settings step after its creation
// line, and still files its End scan line at level 5.
TEST_F(ProbeRunTest, WithoutSettingsTheRunEndsAtTheSettingsStep) {
  auto run = RunProgram("skarvo", {"/NoDiscover"}, {});
  EXPECT_EQ(run.exitCode, 0);
  auto events = Events();
  // The console output is printed when the count is wrong.
  ASSERT_EQ(events.size(), 3u) << run.output;
  EXPECT_EQ(events[0].Level, 5);
  EXPECT_EQ(events[0].Message, "skarvo " + std::string("1.0.0.0"));
  EXPECT_EQ(events[0].Procedure, "TNetProbe.create");
  EXPECT_EQ(events[1].Level, 3);
  EXPECT_EQ(events[1].Message, "Update Terminated : Setting file not found : \"" +
                                   data_.Path().string() + "/qsr.ini\"");
  EXPECT_EQ(events[2].Level, 5);
  // The End scan line gives the run's length as whole seconds in parentheses.
  EXPECT_TRUE(std::regex_match(events[2].Message, std::regex(R"(End scan \(\d+sec\))")));
  // The log is new for each test, so sequence numbers start at 0 and equal the positions, 0 to 2.
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].SequenceNumber, static_cast<std::int64_t>(i));
    EXPECT_EQ(events[i].Marker, kEventRecordMarker);
    EXPECT_EQ(events[i].Program, "skarvo");
    EXPECT_TRUE(events[i].Computer.empty());
  }
  EXPECT_EQ(events[1].Procedure, "TNetProbe.UpdateData");
}

// Reads the last raw record: records are 552 bytes, strings are a length byte followed by their
// text, and the number at offset 0 is the record's sequence number, e.g. 1656 bytes hold three
// records and the last one is numbered 2.
TEST_F(ProbeRunTest, RecordsAreByteExactOnDisk) {
  // An empty main section is enough for the run to get past the settings step.
  WriteSettings("");
  RunProgram("skarvo", {"/NoDiscover"}, {});
  std::ifstream in(EventLog(), std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // A size that is not a multiple of 552 would mean a partly written record.
  ASSERT_EQ(bytes.size() % 552, 0u);
  ASSERT_GE(bytes.size(), 552u * 2);
  const std::uint8_t* last = bytes.data() + bytes.size() - 552;
  EXPECT_EQ(GetLE<std::int64_t>(last), static_cast<std::int64_t>(bytes.size() / 552 - 1));
  EXPECT_EQ(GetLE<std::int32_t>(last + 8), 5);
  // Each record ends in the same fixed marker value.
  EXPECT_EQ(GetLE<std::uint32_t>(last + 548), 0xF0F0F0F0u);
  std::string message(reinterpret_cast<const char*>(last + 21), last[20]);
  EXPECT_EQ(message.rfind("End scan (", 0), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(last + 405), last[404]), "skarvo");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(last + 469), last[468]),
            "TNetProbe.UpdateData");
  for (std::size_t i = 276; i < 340; ++i) EXPECT_EQ(last[i], 0) << i;
  for (std::size_t i = 532; i < 548; ++i) EXPECT_EQ(last[i], 0) << i;
  // ASSERT rather than EXPECT, so one stray byte stops the loop instead of reporting every
  // remaining offset.
  for (std::size_t i = 21 + last[20]; i < 276; ++i) ASSERT_EQ(last[i], 0) << i;
}

TEST_F(ProbeRunTest, VerboseFilesDebugLinesAndTheDestroyLine) {
  WriteSettings("Verbose=1\r\n");
  // With /monthlystats the run files the averaging line checked below.
  auto run = RunProgram("skarvo", {"/monthlystats", "/NoDiscover"}, {});
  auto messages = Messages(Events());
  for (const std::string text :
       {"Truncating Event Log to 10 MB.", "Averaging stats older than 28 days."}) {
    EXPECT_NE(std::find(messages.begin(), messages.end(), text), messages.end()) << text;
  }
  // Until the settings are loaded the run does not know Verbose, so its first debug lines
  // reach the console only.
  for (const std::string text : {"Begin scan", "Loading QuenlarServerSettings"}) {
    EXPECT_EQ(std::find(messages.begin(), messages.end(), text), messages.end()) << text;
    EXPECT_NE(run.output.find("|  | " + text), std::string::npos) << text;
  }
  ASSERT_GE(messages.size(), 2u);
  // With Verbose on, the End scan line is second to last and the level 7 Destroy line follows it.
  EXPECT_EQ(messages[messages.size() - 2].rfind("End scan (", 0), 0u);
  EXPECT_EQ(messages.back(), "Destroy : skarvo 1.0.0.0");
  EXPECT_EQ(Events().back().Level, 7);
}

TEST_F(ProbeRunTest, WithoutVerboseTheEndLineIsLastAndDebugStaysOnTheConsole) {
  WriteSettings("Verbose=0\r\n");
  auto run = RunProgram("skarvo", {"/NoDiscover"}, {});
  auto events = Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().Message.rfind("End scan (", 0), 0u);
  // Level 7 lines, such as the Destroy line, are filed only when Verbose is on.
  for (const auto& e : events) EXPECT_NE(e.Level, 7) << e.Message;
  // The console still shows the debug lines, in the probe's line format.
  std::regex line(R"(\d{8} \d\d:\d\d:\d\d\| TNetProbe\.UpdateData \|  \| Begin scan)");
  // The pattern expects an eight-digit date, a time, then the procedure, an empty field and the
  // message, separated by bars.
  EXPECT_TRUE(std::regex_search(run.output, line)) << run.output;
  EXPECT_NE(run.output.find("Quenlar Skarvo.exe"), std::string::npos);
  EXPECT_NE(run.output.find("\u250C"), std::string::npos);
}

// With IPRangesInclude=1 each range is reported as INCLUDE; the spaces around the dash in the
// first entry are gone in the report, and a range whose start equals its end is accepted.
TEST_F(ProbeRunTest, AddressFilterAndAccessCheckAreReported) {
  WriteSettings("IPRangesEnable=1\r\nIPRangesInclude=1\r\n",
                "[IPRanges]\r\nIPRanges0=10.0.0.1 - 10.0.0.20\r\nIPRanges1=10.1.0.1-10.1.0.1\r\n");
  {
    // SecurityAccessCheck is read from the registry key, not from qsr.ini.
    TRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(kQuenlarServerKey, true));
    registry.WriteInteger("SecurityAccessCheck", 1);
  }
  RunProgram("skarvo", {"/NoDiscover"}, {});
  auto messages = Messages(Events());
  for (const std::string text :
       {"INCLUDE IP range [10.0.0.1-10.0.0.20]", "INCLUDE IP range [10.1.0.1-10.1.0.1]",
        "SecurityAccessCheck is Enabled"}) {
    EXPECT_NE(std::find(messages.begin(), messages.end(), text), messages.end()) << text;
  }

  // Rewriting qsr.ini drops the [IPRanges] section; the event log is not cleared, so the search
  // below covers both runs.
  WriteSettings("IPRangesEnable=1\r\n");
  RunProgram("skarvo", {"/NoDiscover"}, {});
  auto events = Events();
  auto warning = std::find_if(events.begin(), events.end(), [](const TzsEventRecord& e) {
    return e.Message == "IP filter is enabled but there are no IP ranges specified.";
  });
  ASSERT_NE(warning, events.end());
  EXPECT_EQ(warning->Level, 4);
}

TEST_F(ProbeRunTest, ABadRangeEndsTheRunBeforeAnyStoreIsOpened) {
  struct Case {
    std::string entry;
    std::string message;
  };
  // Each case breaks one rule: no dash leaves the start empty, a start that is not an address, an
  // octet of 300 in the end, and a start above the end.
  const Case cases[] = {
      {"10.0.0.1", "TZIPRanges.Add : Invalid IP address format.  StartIP = \"\""},
      {"abc-10.0.0.1", "TZIPRanges.Add : Invalid IP address format.  StartIP = \"abc\""},
      {"10.0.0.1-10.0.0.300",
       "TZIPRanges.Add : Invalid IP address format.  EndIP = \"10.0.0.300\""},
      {"10.0.0.5-10.0.0.1", "The start IP is greater than the end IP."},
  };
  for (const auto& c : cases) {
    // Each case starts on an empty log, so the Update Terminated line found is this case's own.
    std::filesystem::remove(EventLog());
    // The filter is off, yet its list is loaded and checked at every run.
    WriteSettings("IPRangesEnable=0\r\n", "[IPRanges]\r\nIPRanges0=" + c.entry + "\r\n");
    RunProgram("skarvo", {"/NoDiscover"}, {});
    auto events = Events();
    auto terminated = std::find_if(events.begin(), events.end(), [](const TzsEventRecord& e) {
      return e.Message.rfind("Update Terminated : ", 0) == 0;
    });
    ASSERT_NE(terminated, events.end()) << c.entry;
    EXPECT_EQ(terminated->Message, "Update Terminated : " + c.message);
    EXPECT_EQ(terminated->Level, 3);
    EXPECT_FALSE(std::filesystem::exists(data_.Path() / "Probe.cmp")) << c.entry;
    EXPECT_FALSE(std::filesystem::exists(data_.Path() / "qsr.mdb")) << c.entry;
  }
}

TEST_F(ProbeRunTest, TheEventLogIsCutToItsConfiguredSize) {
  TzsEventRecord filler = MakeEventRecord("old", 6, 1.0, "test", "Test.Fill", "");
  // 1950 records of 552 bytes make 1,076,400 bytes, more than the 1,048,576 bytes that
  // MaxLogSize=1 allows.
  for (int i = 0; i < 1950; ++i) AppendEventRecord(filler, EventLog());
  WriteSettings("MaxLogSize=1\r\n");
  RunProgram("skarvo", {"/NoDiscover"}, {});
  auto events = Events();
  // 1048576 div 552 records are kept; the end-of-scan line follows the truncation.
  ASSERT_EQ(events.size(), 1899u + 1u);
  // Numbers go on from the fillers (0 to 1949) and the run's own lines; none is reused.
  EXPECT_GT(events.back().SequenceNumber, 1950);
  // The kept records are consecutive: the first is numbered 1899 below the last, for 1900 records
  // in all.
  EXPECT_EQ(events.front().SequenceNumber, events.back().SequenceNumber - 1899);
}

TEST_F(ProbeRunTest, ASecondProbeOnlyReportsThatOneIsRunning) {
  WriteSettings("Verbose=1\r\n");
  TNamedMutex running(kProbeMutexName);
  // The test holds the probe's mutex, so the run sees another probe running; Created shows no
  // other holder existed, and running stays alive until the test ends.
  ASSERT_EQ(running.CreateOwned(), TNamedMutex::TCreateResult::Created);
  auto before = std::filesystem::last_write_time(data_.Path() / "qsr.ini");
  auto run = RunProgram("skarvo", {"/NoDiscover"}, {});
  EXPECT_EQ(run.exitCode, 0);
  auto events = Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().Message, "skarvo already running, terminating.");
  EXPECT_EQ(events.back().Level, 3);
  EXPECT_EQ(events.back().Procedure, "Skarvo");
  for (const auto& e : events) EXPECT_NE(e.Message, "Begin scan");
  EXPECT_EQ(std::filesystem::last_write_time(data_.Path() / "qsr.ini"), before);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(data_.Path())) {
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  // Only the event log and qsr.ini are there; the run created no other file.
  EXPECT_EQ(files, (std::vector<std::string>{"Skarvo.evt", "qsr.ini"}));
}

}  // namespace
}  // namespace quenlar

namespace quenlar {
namespace {

// Uses its own machine root and no fixture, so the only registry content is the damaged hive
// written below.
TEST(ProbeRunDamagedHiveTest, ADamagedMachineHiveIsReportedAndLeftAlone) {
  TTempDir root;
  TScopedEnv env("QUENLAR_MACHINE_ROOT", root.Path().string());
  auto hive = root.Path() / "registry" / "HKEY_LOCAL_MACHINE.reg";
  std::filesystem::create_directories(hive.parent_path());
  // The unquoted DataDir value is what makes this hive damaged.
  const std::string damaged =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n"
      "\"DataDir\"=unquoted\r\n";
  {
    std::ofstream out(hive, std::ios::binary);
    out << damaged;
  }
  auto run = RunProgram("skarvo", {"/NoDiscover"}, {});
  EXPECT_EQ(run.exitCode, 0);
  // The console names the damaged file; without DataDir the run then fails to find qsr.ini, and it
  // must leave the hive as it was.
  EXPECT_NE(run.output.find(hive.string()), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Update Terminated : Setting file not found"), std::string::npos);
  std::ifstream in(hive, std::ios::binary);
  std::string after((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(after, damaged);
}

}  // namespace
}  // namespace quenlar

namespace quenlar {
namespace {

// An empty subclass, only so these tests are grouped under their own name.
class ProbeNativeRunTest : public ProbeRunTest {};

TEST_F(ProbeNativeRunTest, TheFirstRunCreatesTheStoreAndSavesIt) {
  WriteSettings("Verbose=1\r\n");
  RunProgram("skarvo", {"/NoDiscover"}, {});
  // 230 bytes each is what a first run saves for a store holding no computers, since /NoDiscover
  // and no domains give it none.
  for (const char* file : {"Probe.cmp", "Probe.ttl", "Probe.ist"}) {
    EXPECT_EQ(std::filesystem::file_size(data_.Path() / file), 230u) << file;
  }
  auto messages = Messages(Events());
  for (const std::string prefix :
       {"Loading Database : ", "DataBase.Create : Duration : ", "Save database"}) {
    // rfind(prefix, 0) == 0 tests that the message starts with prefix.
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
      return m.rfind(prefix, 0) == 0;
    })) << prefix;
  }
}

TEST_F(ProbeNativeRunTest, AStoreThatCannotBeLoadedEndsTheRunQuietly) {
  WriteSettings("");
  {
    // Text that is not a store, under the name Probe.DAT in the data directory, is enough to make
    // loading fail.
    std::ofstream out(data_.Path() / "Probe.DAT", std::ios::binary);
    out << "not a computers file";
  }
  RunProgram("skarvo", {"/NoDiscover"}, {});
  auto events = Events();
  auto failed = std::find_if(events.begin(), events.end(), [](const TzsEventRecord& e) {
    return e.Message.rfind("The database could not be loaded : ", 0) == 0;
  });
  ASSERT_NE(failed, events.end());
  EXPECT_EQ(failed->Level, 3);
  // A store that fails to load is not reported as a terminated update, yet the run still files its
  // End scan line.
  for (const auto& e : events) EXPECT_EQ(e.Message.find("Update Terminated"), std::string::npos);
  EXPECT_EQ(events.back().Message.rfind("End scan (", 0), 0u);
  // The failed load leaves no new store behind.
  EXPECT_FALSE(std::filesystem::exists(data_.Path() / "Probe.cmp"));
}

TEST_F(ProbeNativeRunTest, ComputersNotSeenForLongAreMarkedInactive) {
  {
    // Stored ten days ago, as far as the store can tell.
    TTestClockScope clock(Now() - 10);
    TSoftwareDataBase store;
    std::string error;
    ASSERT_TRUE(store.Load(data_.Path().string() + "/Probe.cmp", error)) << error;
    TMachineInfoRec_QS2 record;
    record.ComputerName = "STALE-PC";
    record.PlatformID = 500;
    ASSERT_TRUE(store.ComputerUpdateHWUserInfo(record, true, error)) << error;
    ASSERT_TRUE(store.Save(error)) << error;
  }
  // The limit is 5 days and STALE-PC's record is ten days old, so it is past the limit.
  WriteSettings("MaxRecordAge=5\r\n");
  RunProgram("skarvo", {"/NoDiscover"}, {});
  auto events = Events();
  auto marked = std::find_if(events.begin(), events.end(), [](const TzsEventRecord& e) {
    return e.Message == "STALE-PC marked Inactive.";
  });
  // The lambda runs only when the assertion fails, and lists every filed message to show what the
  // run did instead.
  ASSERT_NE(marked, events.end()) << [&] {
    std::string all;
    for (const auto& e : events) all += e.Message + "\n";
    return all;
  }();
  EXPECT_EQ(marked->Computer, "STALE-PC");
  auto messages = Messages(events);
  EXPECT_NE(std::find(messages.begin(), messages.end(), "1 records to be marked inactive."),
            messages.end());
  TSoftwareDataBase store;
  std::string error;
  ASSERT_TRUE(store.Load(data_.Path().string() + "/Probe.cmp", error)) << error;
  TStringList active;
  store.ComputersGetActive(active);
  EXPECT_TRUE(active.Empty());  // the run saved the store after ageing
}

}  // namespace
}  // namespace quenlar

namespace quenlar {
namespace {

using ProbeStatsRunTest = ProbeRunTest;

// The store is prepared by hand: SRV, a version 5.2 server with one 102400 MB drive of which 25600
// MB are free, and WKS, a version 5.1 workstation with one title, so each kind of computer is one
// of two, or 50 percent.
TEST_F(ProbeStatsRunTest, EachRunAppendsOneByteExactSample) {
  {
    TSoftwareDataBase store;
    std::string error;
    ASSERT_TRUE(store.Load(data_.Path().string() + "/Probe.cmp", error)) << error;
    TMachineInfoRec_QS2 server;
    server.ComputerName = "SRV";
    server.PlatformID = 500;
    server.VersionMajor = 5;
    server.VersionMinor = 2;
    server.sv101Type = 0x8000;
    TDriveInfoRec_QS2 drive;
    drive.DriveLetter = "C:";
    drive.SizeMB = 102400;
    drive.FreeMB = 25600;
    server.Drives.push_back(drive);
    TMachineInfoRec_QS2 workstation;
    workstation.ComputerName = "WKS";
    workstation.PlatformID = 500;
    workstation.VersionMajor = 5;
    workstation.VersionMinor = 1;
    ASSERT_TRUE(store.ComputerUpdateHWUserInfo(server, true, error)) << error;
    ASSERT_TRUE(store.ComputerUpdateHWUserInfo(workstation, true, error)) << error;
    TStringList titles;
    titles.Add("Editor");
    ASSERT_TRUE(store.ComputerUpdateInstalls("WKS", titles, error)) << error;
    ASSERT_TRUE(store.Save(error)) << error;
  }
  // Both computers are excluded from every pass, so the sample shows the stored state.
  WriteSettings("ComputerListEnabled=1\r\nUseExcludeFile=1\r\n",
                "[ComputerIncludeExcludeList]\r\nComputerIncludeExcludeList0=SRV\r\n"
                "ComputerIncludeExcludeList1=WKS\r\n");
  TDateTime before = Now();
  RunProgram("skarvo", {"/NoDiscover"}, {});
  TDateTime after = Now();

  std::ifstream in(data_.Path() / "ScanStats.dat", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // One run appends exactly one sample of 140 bytes.
  ASSERT_EQ(bytes.size(), 140u);
  const std::uint8_t* r = bytes.data();
  // The first sample in a new file is numbered 0, as the first event record is.
  EXPECT_EQ(GetLE<std::int64_t>(r + 0), 0);
  EXPECT_EQ(GetLE<std::uint32_t>(r + 8), 0xF0F0F0F0u);
  // The stamp is a TDateTime in days, so the 1e-6 slack is about 0.09 seconds.
  double stamp = GetLE<double>(r + 12);
  EXPECT_GE(stamp, before - 1e-6);
  EXPECT_LE(stamp, after + 1e-6);
  EXPECT_EQ(r[20], 75);  // 75 GB used of 100 GB
  EXPECT_EQ(r[21], 75);
  EXPECT_EQ(r[26], 50);  // Windows XP workstations
  EXPECT_EQ(r[27], 50);  // Windows 2003 servers
  for (int i = 31; i < 41; ++i) EXPECT_EQ(r[i], 0) << i;
  EXPECT_EQ(r[41], 100);                       // both read back as x86
  EXPECT_EQ(GetLE<std::uint16_t>(r + 44), 2);  // computers
  EXPECT_EQ(GetLE<std::uint16_t>(r + 46), 2);  // online
  EXPECT_EQ(GetLE<std::uint16_t>(r + 48), 0);  // logged on
  EXPECT_EQ(GetLE<std::uint16_t>(r + 50), 1);  // servers
  EXPECT_EQ(GetLE<std::uint16_t>(r + 52), 0);  // virtual machines
  EXPECT_EQ(GetLE<std::uint16_t>(r + 54), 1);  // servers online
  EXPECT_EQ(GetLE<std::uint16_t>(r + 56), 0);  // servers logged on
  EXPECT_EQ(GetLE<std::uint16_t>(r + 58), 0);  // no echo succeeded
  for (int i = 60; i < 92; ++i) EXPECT_EQ(r[i], 0) << i;
  EXPECT_FLOAT_EQ(GetLE<float>(r + 92), 100);
  EXPECT_FLOAT_EQ(GetLE<float>(r + 96), 100);
  EXPECT_FLOAT_EQ(GetLE<float>(r + 100), 1);  // titles
  EXPECT_FLOAT_EQ(GetLE<float>(r + 104), 1);  // installs
  float duration = GetLE<float>(r + 108);
  EXPECT_GE(duration, 0);
  EXPECT_LE(duration, static_cast<float>(after - before) + 1e-6f);
  for (int i = 112; i < 140; ++i) EXPECT_EQ(r[i], 0) << i;

  RunProgram("skarvo", {"/MonthlyStats", "/NoDiscover"}, {});
  // A second run appends a second sample, so the file holds 2 x 140 bytes and the first sample is
  // kept.
  ASSERT_EQ(std::filesystem::file_size(data_.Path() / "ScanStats.dat"), 280u);
}

}  // namespace
}  // namespace quenlar
