// A probe killed at random moments of scans of a generated network: every time, the next run
// loads both stores, the database is intact, and no computer the stores knew before the killed
// run is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "labgen/lab_generator.h"
#include "probe_run_fixture.h"
#include "run_program.h"
#include "storage/jet/jet_connection.h"
#include "storage/jet/jet_query.h"
#include "storage/native/software_database.h"

namespace quenlar {
namespace {

class ProbeKillTest : public ProbeRunTest {
 protected:
  TTempDir lab_;
  std::string binDir_ = std::getenv("QUENLAR_BIN_DIR");

  void SetUp() override {
    ProbeRunTest::SetUp();
    SetMachineValue("JetDB", binDir_ + "/Quenlar.mdb");
    TLabGeneratorOptions options;
    options.hosts = 40;
    options.seed = 14;
    options.domainNames = {"KILLA"};
    options.softwareTitles = 60;
    TGeneratedLab lab = GenerateLab(options);
    // Slow hosts only stretch the run; the moments that matter are the stores' writes.
    for (TLabHost& host : lab.hosts) host.faults.delayMs = 0;
    WriteGeneratedLab(lab_.Path(), lab, options);
    // Everything is due at every run, so each run writes both stores all the way through.
    WriteSettings(
        "SoftwareInfoInterval=0.000001\r\nMachineInfoInterval=0.000001\r\n"
        "UserInfoInterval=0.000001\r\nPingInfoInterval=0.000001\r\n",
        "[Domains]\r\nDomains0=KILLA\r\n");
  }

  pid_t Start() { return StartProgram("skarvo", {}, {{"QUENLAR_LAB_DIR", lab_.Path().string()}}); }

  static void Reap(pid_t pid) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
  }

  // What both stores hold now; fails the test when either cannot be read.
  std::set<std::string> NativeComputers() const {
    TSoftwareDataBase store;
    std::string error;
    EXPECT_TRUE(store.Load(data_.Path().string() + "/Probe.cmp", error)) << error;
    TStringList list;
    store.ComputersGetAll(list);
    auto names = list.ToVector();
    return {names.begin(), names.end()};
  }
  std::set<std::string> JetComputers() const {
    std::set<std::string> names;
    if (!std::filesystem::exists(data_.Path() / "qsr.mdb")) return names;
    TJetConnection connection;
    connection.Open(data_.Path().string() + "/qsr.mdb");
    TJetQuery check(connection);
    check.SetSQL("PRAGMA integrity_check;");
    check.Open();
    EXPECT_EQ(check.AsString("integrity_check"), "ok");
    TJetQuery query(connection);
    query.SetSQL("SELECT ComputerName FROM Computers;");
    for (query.Open(); !query.Eof(); query.Next()) names.insert(query.AsString("ComputerName"));
    return names;
  }
};

bool Includes(const std::set<std::string>& all, const std::set<std::string>& part) {
  return std::includes(all.begin(), all.end(), part.begin(), part.end());
}

TEST_F(ProbeKillTest, KilledAnywhereTheNextRunLoadsBothStoresAndLosesNothing) {
  // One whole run first: how long a run takes, and what a finished one stores.
  auto started = std::chrono::steady_clock::now();
  Reap(Start());
  auto runTime = std::chrono::steady_clock::now() - started;
  std::set<std::string> native = NativeComputers();
  std::set<std::string> jet = JetComputers();
  ASSERT_FALSE(native.empty());
  ASSERT_EQ(jet, native);

  const unsigned seed = 20261213;
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(runTime).count());
  for (int i = 0; i < 12; ++i) {
    long after = moment(random);
    SCOPED_TRACE("kill " + std::to_string(i) + " after " + std::to_string(after) + " us (seed " +
                 std::to_string(seed) + ")");
    pid_t pid = Start();
    std::this_thread::sleep_for(std::chrono::microseconds(after));
    kill(pid, SIGKILL);
    Reap(pid);
    std::set<std::string> nativeNow = NativeComputers();
    std::set<std::string> jetNow = JetComputers();
    EXPECT_TRUE(Includes(nativeNow, native));
    EXPECT_TRUE(Includes(jetNow, jet));
    native = nativeNow;
    jet = jetNow;
  }
  // And a run after all that finishes as the first one did.
  Reap(Start());
  auto messages = Messages(Events());
  EXPECT_EQ(messages.back().rfind("End scan (", 0), 0u) << messages.back();
  EXPECT_EQ(NativeComputers(), JetComputers());
}

}  // namespace
}  // namespace quenlar
