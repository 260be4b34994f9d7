// ostrend as a real process on a clock that runs faster than real time, with a stand-in probe:
// when it starts runs and with which switches, the overrun kill, the stop, a missing settings
// file, a probe program that cannot be started, and the registration switches.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/reg_settings.h"
#include "platform/registry/registry.h"
#include "run_program.h"
#include "scoped_env.h"
#include "service/service_install.h"
#include "storage/event_log.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

// Reads what the daemon sends to its system log.
class TLogSocket {
 public:
  explicit TLogSocket(const std::filesystem::path& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    timeval timeout{0, 200000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  ~TLogSocket() { close(fd_); }
  // Every message that arrived so far.
  std::vector<std::string> Messages() {
    char buffer[4096];
    ssize_t got;
    while ((got = recv(fd_, buffer, sizeof buffer, 0)) > 0) {
      messages_.emplace_back(buffer, static_cast<std::size_t>(got));
    }
    return messages_;
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::vector<std::string> messages_;
};

class DaemonTest : public ::testing::Test {
 protected:
  TTempDir data_;
  TTempDir work_;
  std::filesystem::path record_ = work_.Path() / "launches.txt";
  std::filesystem::path logSocket_ = work_.Path() / "log.sock";
  TLogSocket syslog_{logSocket_};
  pid_t daemon_ = -1;

  void SetUp() override {
    TRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(kQuenlarServerKey, true));
    registry.WriteString("DataDir", data_.Path().string());
    registry.WriteString("ProbeBin", QUENLAR_STANDIN_PROBE);
  }
  void TearDown() override {
    if (daemon_ > 0) {
      kill(daemon_, SIGKILL);
      waitpid(daemon_, nullptr, 0);
    }
  }

  // Intervals of 5 min (online), 14 min (user), 1 day (hardware), 7 days (software), discovery
  // every 14 min.
  void WriteSettings() {
    std::ofstream out(data_.Path() / "qsr.ini", std::ios::binary);
    out << "[SectMain]\r\nVerbose=1\r\nPingInfoInterval=0.00347222222222222\r\n"
           "UserInfoInterval=0.00972222222222222\r\nMachineInfoInterval=1\r\n"
           "SoftwareInfoInterval=7\r\nDiscoveryInterval=0.00972222222222222\r\n";
  }

  // The daemon with its clock `scale` times faster than real time, starting at `start`.
  void StartDaemon(int scale, const std::string& start, long probeSleepMs) {
    daemon_ = StartProgram(
        "ostrend", {},
        {{"QUENLAR_CLOCK_SCALE", std::to_string(scale)},
         {"QUENLAR_CLOCK_START", start},
         {"QUENLAR_SYSLOG_SOCKET", logSocket_.string()},
         {"QUENLAR_STANDIN_RECORD", record_.string()},
         {"QUENLAR_STANDIN_SLEEP_MS", std::to_string(probeSleepMs)},
         // Its name server away from the product's ports and the other tests'.
         {"QUENLAR_MAILSLOT_PORT_OFFSET", std::to_string(30000 + 2 * getpid() % 4000)}});
  }

  // SIGTERM, then the daemon's exit status.
  int StopDaemon() {
    kill(daemon_, SIGTERM);
    int status = 0;
    waitpid(daemon_, &status, 0);
    daemon_ = -1;
    return status;
  }

  std::vector<std::string> Launches() const {
    std::ifstream in(record_);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }
  // A launch's switches, without the stand-in's process id.
  static std::string Switches(const std::string& launch) {
    auto blank = launch.find(' ');
    return blank == std::string::npos ? "" : launch.substr(blank + 1);
  }

  TzsEventArray Events() const {
    TzsEventArray events;
    ReadEventLog(100000, events, (data_.Path() / "Skarvo.evt").string());
    return events;
  }
  bool Logged(const std::string& message, int level) const {
    for (const auto& e : Events()) {
      if (e.Message == message && e.Level == level) return true;
    }
    return false;
  }

  static void WaitReal(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
  }
};

TEST_F(DaemonTest, RunsStartWithTheSwitchesTheirSchedulesCallFor) {
  WriteSettings();
  // 600 times faster: a pass of 61 s takes about 0.1 s; the day ends 10 minutes in.
  StartDaemon(600, "2026-12-13 23:50:00", 0);
  // About 21 virtual minutes: a run about every 5 minutes.
  WaitReal(std::chrono::milliseconds(2100));
  int status = StopDaemon();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto launches = Launches();
  ASSERT_GE(launches.size(), 4u);
  EXPECT_EQ(Switches(launches[0]), "");  // the first run discovers, and the day is the same
  EXPECT_EQ(Switches(launches[1]), "/NoDiscover");
  EXPECT_EQ(Switches(launches[2]), "/NoDiscover /MonthlyStats");  // the first run of the day
  EXPECT_EQ(Switches(launches[3]), "");  // 14 minutes since the last discovery
  for (std::size_t i = 4; i < launches.size(); ++i) {
    EXPECT_EQ(Switches(launches[i]).find("/MonthlyStats"), std::string::npos);
  }
  EXPECT_TRUE(Logged("QuenlarServer 1.0.0.0 STARTED", 5));
  EXPECT_TRUE(Logged("QuenlarServer STOPPED", 5));
  auto messages = syslog_.Messages();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_NE(messages.front().find("QuenlarServer Service Started"), std::string::npos);
  EXPECT_EQ(messages.front().rfind("<30>", 0), 0u);  // daemon facility, information
  EXPECT_NE(messages.back().find("Service Stopped"), std::string::npos);
}

TEST_F(DaemonTest, ARunThatNeverEndsIsKilledAfterThirtyTwoIntervals) {
  WriteSettings();
  // 3000 times faster: 160 minutes take 3.2 s.
  StartDaemon(3000, "2026-12-13 10:00:00", -1);
  const std::string warning =
      "The network scan has taken longer than the \"Check Online Status\" interval. The scan has "
      "been canceled and restarted. If this message appears often please increase the \"Check "
      "Online Status\" interval.";
  for (int i = 0; i < 100 && !Logged(warning, 4); ++i) WaitReal(std::chrono::milliseconds(100));
  ASSERT_TRUE(Logged(warning, 4));
  // The killed run is gone, and the next pass starts a new one.
  for (int i = 0; i < 50 && Launches().size() < 2; ++i) WaitReal(std::chrono::milliseconds(100));
  auto launches = Launches();
  ASSERT_GE(launches.size(), 2u);
  pid_t first = std::stoi(launches[0]);
  EXPECT_NE(kill(first, 0), 0);
  auto messages = syslog_.Messages();
  EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
    return m.rfind("<28>", 0) == 0 && m.find(warning) != std::string::npos;  // a warning
  }));
  StopDaemon();
}

TEST_F(DaemonTest, AStopRequestEndsTheDaemonAndItsRun) {
  WriteSettings();
  StartDaemon(60, "2026-12-13 10:00:00", -1);
  for (int i = 0; i < 100 && Launches().empty(); ++i) WaitReal(std::chrono::milliseconds(50));
  ASSERT_EQ(Launches().size(), 1u);
  pid_t probe = std::stoi(Launches()[0]);
  int status = StopDaemon();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(kill(probe, 0), 0);
  EXPECT_TRUE(Logged("QuenlarServer STOPPED", 5));
}

TEST_F(DaemonTest, WithoutSettingsOrAProbeProgramTheDaemonKeepsGoing) {
  TRegistry registry(TRootKey::LocalMachine);
  ASSERT_TRUE(registry.OpenKey(kQuenlarServerKey, true));
  registry.WriteString("ProbeBin", (work_.Path() / "no-such-probe").string());
  StartDaemon(600, "2026-12-13 10:00:00", 0);
  WaitReal(std::chrono::milliseconds(800));  // several passes
  EXPECT_EQ(kill(daemon_, 0), 0);
  int status = StopDaemon();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto events = Events();
  int missing = 0;
  for (const auto& e : events) {
    if (e.Message.rfind("Operation=Loading QuenlarServerSettings Exception=Setting file not "
                        "found : ",
                        0) == 0 &&
        e.Level == 4) {
      ++missing;
    }
  }
  EXPECT_GE(missing, 2);
  EXPECT_TRUE(Logged("Switching debuging on until settings loaded", 4));
  EXPECT_TRUE(Launches().empty());
  EXPECT_TRUE(Logged("QuenlarServer STOPPED", 5));
}

TEST(RegistrationSwitchesTest, EveryFormIsAccepted) {
  struct TCase {
    std::vector<std::string> args;
    TRegistration action;
    bool silent;
    std::size_t unknown;
  };
  const std::vector<TCase> cases = {
      {{"/INSTALL"}, TRegistration::Install, false, 0},
      {{"-install", "/silent"}, TRegistration::Install, true, 0},
      {{"--Install", "--SILENT"}, TRegistration::Install, true, 0},
      {{"/UNINSTALL"}, TRegistration::Uninstall, false, 0},
      {{"-uninstall", "-Silent"}, TRegistration::Uninstall, true, 0},
      {{}, TRegistration::None, false, 0},
      {{"INSTALL"}, TRegistration::None, false, 1},
      {{"/INSTALLX"}, TRegistration::None, false, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
    TRegistrationRequest request = ParseRegistrationSwitches(c.args);
    EXPECT_EQ(request.action, c.action);
    EXPECT_EQ(request.silent, c.silent);
    EXPECT_EQ(request.unknown.size(), c.unknown);
  }
}

}  // namespace
}  // namespace quenlar
