// The daemon as an administrator runs it: registered with this computer's service manager (the
// product's supervisor here, where systemd is not the init system), started and stopped with
// quenlar-svc, scanning a copy of the demo network with the real probe on its schedule, and
// removed again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "config/reg_settings.h"
#include "platform/registry/registry.h"
#include "run_program.h"
#include "storage/event_log.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

const std::filesystem::path kDemoLab = QUENLAR_DEMO_LAB_DIR;

bool Logged(const std::filesystem::path& log, const std::string& prefix) {
  TzsEventArray events;
  ReadEventLog(100000, events, log.string());
  for (const auto& e : events) {
    if (e.Message.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST(DaemonServiceTest, InstalledStartedScanningStoppedAndRemoved) {
  if (std::filesystem::exists("/run/systemd/system")) {
    GTEST_SKIP() << "systemd is the init system here: registering would change the real system";
  }
  TTempDir data, work;
  std::filesystem::path lab = work.Path() / "lab";
  std::filesystem::create_directories(lab);
  std::filesystem::copy(kDemoLab / "lab.ini", lab / "lab.ini");
  for (const char* folder : {"domains", "hosts"}) {
    std::filesystem::copy(kDemoLab / folder, lab / folder,
                          std::filesystem::copy_options::recursive);
  }
  std::string bin = std::getenv("QUENLAR_BIN_DIR");
  {
    TRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(kQuenlarServerKey, true));
    registry.WriteString("DataDir", data.Path().string());
    registry.WriteString("ProbeBin", bin + "/skarvo");
    registry.WriteString("JetDB", bin + "/Quenlar.mdb");
  }
  {
    std::ofstream out(data.Path() / "qsr.ini", std::ios::binary);
    out << "[SectMain]\r\nVerbose=1\r\n\r\n[Domains]\r\nDomains0=DEMO\r\n";
  }
  const std::vector<std::pair<std::string, std::string>> env = {
      {"QUENLAR_LAB_DIR", lab.string()},
      // A pass of 61 s takes about one real second.
      {"QUENLAR_CLOCK_SCALE", "60"},
      {"QUENLAR_SYSLOG_SOCKET", (work.Path() / "log.sock").string()},
      {"QUENLAR_MAILSLOT_PORT_OFFSET", std::to_string(38000 + 2 * (getpid() % 1000))}};

  auto installed = RunProgram("ostrend", {"/INSTALL"}, {});
  EXPECT_EQ(installed.exitCode, 0) << installed.errors;
  EXPECT_EQ(installed.output, "Service installed successfully\n");
  auto again = RunProgram("ostrend", {"-install", "-silent"}, {});
  EXPECT_EQ(again.exitCode, 1);  // it exists already, which even a silent install says
  EXPECT_NE(again.errors.find("1073"), std::string::npos) << again.errors;

  auto started = RunProgram("quenlar-svc", {"start", "QuenlarServer"}, env);
  ASSERT_EQ(started.exitCode, 0) << started.output << started.errors;
  auto status = RunProgram("quenlar-svc", {"status", "QuenlarServer"}, {});
  EXPECT_NE(status.output.find("State: running"), std::string::npos) << status.output;

  // The first pass starts the probe at once; it scans the demo domain and ends.
  std::filesystem::path log = data.Path() / "Skarvo.evt";
  for (int i = 0; i < 600 && !Logged(log, "End scan ("); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(Logged(log, "QuenlarServer 1.0.0.0 STARTED"));
  EXPECT_TRUE(Logged(log, "Scanning 6 computers for software, hardware and user information."));
  EXPECT_TRUE(Logged(log, "End scan ("));

  auto stopped = RunProgram("quenlar-svc", {"stop", "QuenlarServer"}, {});
  EXPECT_EQ(stopped.exitCode, 0) << stopped.output << stopped.errors;
  status = RunProgram("quenlar-svc", {"status", "QuenlarServer"}, {});
  EXPECT_NE(status.output.find("State: stopped"), std::string::npos) << status.output;
  EXPECT_TRUE(Logged(log, "QuenlarServer STOPPED"));

  auto removed = RunProgram("ostrend", {"/UNINSTALL", "/SILENT"}, {});
  EXPECT_EQ(removed.exitCode, 0) << removed.errors;
  EXPECT_EQ(removed.output, "");
  status = RunProgram("quenlar-svc", {"status", "QuenlarServer"}, {});
  EXPECT_EQ(status.exitCode, 1);
  EXPECT_NE((status.output + status.errors).find("1060"), std::string::npos);
}

}  // namespace
}  // namespace quenlar
