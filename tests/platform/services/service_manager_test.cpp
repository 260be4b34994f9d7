// The service control manager: which names reach this computer, the lab or nobody; this
// computer's answers through systemctl (a stand-in script that logs its calls) and through init
// scripts with pid files in temporary folders; and the real init system of this machine.
#include "platform/services/service_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_service_manager_backend.h"
#include "lab_route_doubles.h"
#include "platform/services/local_init_system.h"
#include "platform/services/local_service_manager.h"
#include "platform/system/computer_name.h"
#include "platform/wmi/local_service_facts.h"
#include "platform/wmi/local_wmi.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

namespace fs = std::filesystem;

// Parent folders are created first; with `executable` the mode is replaced by exactly owner read,
// write and execute.
void WriteFile(const fs::path& path, const std::string& text, bool executable = false) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  if (executable) {
    fs::permissions(path, fs::perms::owner_exec | fs::perms::owner_read | fs::perms::owner_write);
  }
}

// Reads the whole file as raw bytes, as AskedUnits needs for the systemctl log.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string LocalName() {
  // Falls back to "localhost" when no computer name is available; the routing roster also contains
  // this name.
  return GetLocalComputerName().value_or("localhost");
}

// Names no service can have; none of them may reach the init system.
std::vector<std::string> InvalidNames() {
  // Each entry breaks a different rule: empty, a leading dash, path separators or "..", control
  // characters (the length-5 constructor keeps the NUL and the "x" after it), DEL, and 257
  // characters, one more than the 256 accepted below.
  return {"",
          "-help",
          "--all",
          "a/b",
          "../etc",
          "a\\b",
          "tab\there",
          std::string("nul\0x", 5),
          "bell\a",
          "del\x7f",
          std::string(257, 'a')};
}

// ---------------------------------------------------------------- routing

class ServiceManagerRoutingTest : public ::testing::Test {
 protected:
  // The double takes the lab route's service manager, and nothing else.
  std::shared_ptr<TFakeServiceManagerBackend> lab_ = std::make_shared<TFakeServiceManagerBackend>();
  // The roster holds PC1, pc2 and this computer's name, and the lambda installs lab_ as the
  // route's service backend, so any manager the lab opens is a TFakeServiceManager.
  TScopedLabRoute route_{FakeRoster({"PC1", "pc2", LocalName()}),
                         [this](TRouteBackends& route) { route.services = lab_; }};
  TFakeServiceManagerBackend& Lab() { return *lab_; }
};

TEST_F(ServiceManagerRoutingTest, LabHostsOpenTheLabManagerByBareName) {
  struct TCase {
    std::string computer;
    std::string bare;
  } cases[] = {{"PC1", "PC1"}, {"\\\\PC1", "PC1"}, {" \\\\pc2  ", "pc2"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.computer);
    Lab().Calls.clear();
    int error = -1;
    std::unique_ptr<TServiceManager> manager = TServiceManager::Open(c.computer, error);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Lab().Calls, std::vector<std::string>{"Open " + c.bare});
    auto* fake = dynamic_cast<TFakeServiceManager*>(manager.get());
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->Host(), c.bare);
    TServiceStatus status;
    // The fake compares names ignoring case, so "spooler" answers; a paused state can only come
    // from the fake, which proves the lab route was taken.
    EXPECT_EQ(manager->QueryStatus("spooler", status), 0);
    EXPECT_EQ(status.currentState, service_state::kPaused);
  }
}

TEST_F(ServiceManagerRoutingTest, LabOpenFailuresAreNeverSuccesses) {
  struct TCase {
    int labError;
    int expected;
  } cases[] = {{5, 5}, {1722, 1722}, {0, 1722}};
  Lab().OpenSucceeds = false;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.labError);
    Lab().OpenError = c.labError;
    int error = -1;
    EXPECT_EQ(TServiceManager::Open("\\\\PC1", error), nullptr);
    EXPECT_EQ(error, c.expected);
  }
}

TEST_F(ServiceManagerRoutingTest, UnknownComputersAreUnavailable) {
  // Names missing from the roster, with or without leading backslashes, are refused with 1722
  // before the lab backend is called; PC3 is close to the listed names but absent.
  for (const char* computer : {"NO-SUCH-HOST-4711", "\\\\NO-SUCH-HOST-4711", "\\\\PC3"}) {
    SCOPED_TRACE(computer);
    int error = -1;
    EXPECT_EQ(TServiceManager::Open(computer, error), nullptr);
    EXPECT_EQ(error, 1722);
  }
  EXPECT_TRUE(Lab().Calls.empty());
}

TEST_F(ServiceManagerRoutingTest, LocalNamesOpenTheLocalManager) {
  // Even though this computer's name is also in the lab roster, local spellings go to the local
  // manager and never call the lab.
  for (const std::string& computer : {std::string(), std::string("."), std::string("localhost"),
                                      LocalName(), "\\\\" + LocalName()}) {
    SCOPED_TRACE("[" + computer + "]");
    int error = -1;
    std::unique_ptr<TServiceManager> manager = TServiceManager::Open(computer, error);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(dynamic_cast<TFakeServiceManager*>(manager.get()), nullptr);
  }
  EXPECT_TRUE(Lab().Calls.empty());
}

// ---------------------------------------------------------------- pure parts

TEST(ServiceNamesTest, ValidAndInvalidNames) {
  for (const std::string& name : InvalidNames()) {
    EXPECT_FALSE(IsValidServiceName(name)) << name;
  }
  // '@', '-', '_', '.', a blank and exactly 256 characters are all accepted here, though the
  // systemd path later refuses some of them.
  for (const std::string& name :
       {std::string("ssh"), std::string("Spooler"), std::string("getty@tty1"),
        std::string("a-b_c.d"), std::string("with space"), std::string(256, 'a')}) {
    EXPECT_TRUE(IsValidServiceName(name)) << name;
  }
}

TEST(ServiceStatesTest, SystemdStatesMapOntoServiceStates) {
  struct TCase {
    const char* active;
    const char* sub;
    std::uint32_t state;
  } cases[] = {
      {"active", "running", service_state::kRunning},
      {"reloading", "reload", service_state::kRunning},
      {"active", "exited", service_state::kStopped},
      {"inactive", "dead", service_state::kStopped},
      {"failed", "failed", service_state::kStopped},
      {"activating", "start-pre", service_state::kStartPending},
      {"deactivating", "stop-sigterm", service_state::kStopPending},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ServiceStateCode(ServiceStateFromSystemd(c.active, c.sub)), c.state)
        << c.active << " " << c.sub;
  }
  // ServiceStateCode also takes a state name: "Paused" maps to paused, and a name it does not know
  // falls back to stopped.
  EXPECT_EQ(ServiceStateCode("Paused"), service_state::kPaused);
  EXPECT_EQ(ServiceStateCode("Unknown"), service_state::kStopped);
}

TEST(SystemdShowTest, PropertiesAreRead) {
  std::optional<TSystemdUnitState> unit =
      ParseSystemdShow("ActiveState=active\r\nLoadState=loaded\nSubState=running\nOther=x=y\n");
  ASSERT_TRUE(unit.has_value());
  EXPECT_EQ(unit->Load, "loaded");
  EXPECT_EQ(unit->Active, "active");
  EXPECT_EQ(unit->Sub, "running");
  EXPECT_FALSE(ParseSystemdShow("").has_value());
  // Parsing fails on empty text, on a missing LoadState and on an empty LoadState, even when the
  // other states are present.
  EXPECT_FALSE(ParseSystemdShow("ActiveState=active\nSubState=running\n").has_value());
  EXPECT_FALSE(ParseSystemdShow("LoadState=\nActiveState=active\n").has_value());
}

// ---------------------------------------------------------------- systemd

// A systemctl stand-in: logs each call's arguments, one line each, and answers as systemd
// would for a few units.
class SystemdManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each call appends its arguments, each followed by '|', and then a newline to the log. The
    // fifth argument, the unit after "show --property=... --no-pager --", picks the answer.
    // Unknown units report not-found; "broken" exits with 1 and "garbled" prints no properties.
    WriteFile(Script(),
              "#!/bin/sh\n"
              "printf '%s|' \"$@\" >> '" +
                  Log().string() +
                  "'\n"
                  "echo >> '" +
                  Log().string() +
                  "'\n"
                  "case \"$5\" in\n"
                  "  ssh.service) printf 'LoadState=loaded\\nActiveState=active\\n"
                  "SubState=running\\n' ;;\n"
                  "  cron.service) printf 'LoadState=loaded\\nActiveState=inactive\\n"
                  "SubState=dead\\n' ;;\n"
                  "  boot.service) printf 'LoadState=loaded\\nActiveState=activating\\n"
                  "SubState=start\\n' ;;\n"
                  "  halt.service) printf 'LoadState=loaded\\nActiveState=deactivating\\n"
                  "SubState=stop\\n' ;;\n"
                  "  once.service) printf 'LoadState=loaded\\nActiveState=active\\n"
                  "SubState=exited\\n' ;;\n"
                  "  masked.service) printf 'LoadState=masked\\nActiveState=inactive\\n"
                  "SubState=dead\\n' ;;\n"
                  "  MixedCase.service) printf 'LoadState=loaded\\nActiveState=active\\n"
                  "SubState=running\\n' ;;\n"
                  "  broken.service) exit 1 ;;\n"
                  "  garbled.service) echo nonsense ;;\n"
                  "  *) printf 'LoadState=not-found\\nActiveState=inactive\\nSubState=dead\\n' ;;\n"
                  "esac\n",
              true);
    // The options give the script's path as systemctl and init.d and run folders that this fixture
    // never creates.
    manager_ =
        MakeLocalServiceManager({Script().string(), dir_.Path() / "init.d", dir_.Path() / "run"});
  }
  fs::path Script() const { return dir_.Path() / "systemctl"; }
  fs::path Log() const { return dir_.Path() / "calls.log"; }
  // The unit names systemctl was asked about, in order.
  std::vector<std::string> AskedUnits() const {
    // Each log line must carry the exact fixed arguments; the unit is what lies between them and
    // the trailing '|', e.g. "show|...|--|ssh.service|" gives "ssh.service".
    std::vector<std::string> units;
    std::istringstream lines(ReadFile(Log()));
    for (std::string line; std::getline(lines, line);) {
      std::string prefix = "show|--property=LoadState,ActiveState,SubState|--no-pager|--|";
      EXPECT_TRUE(line.starts_with(prefix)) << line;
      if (line.starts_with(prefix) && line.ends_with("|"))
        units.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
    }
    return units;
  }

  TTempDir dir_;
  std::unique_ptr<TServiceManager> manager_;
};

TEST_F(SystemdManagerTest, UnitStatesBecomeServiceStates) {
  struct TCase {
    const char* name;
    std::uint32_t state;
    std::uint32_t controls;
  } cases[] = {
      {"ssh", service_state::kRunning, 1},       {"cron", service_state::kStopped, 0},
      {"boot", service_state::kStartPending, 0}, {"halt", service_state::kStopPending, 0},
      {"once", service_state::kStopped, 0},      {"masked", service_state::kStopped, 0},
      {"MixedCase", service_state::kRunning, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TServiceStatus status;
    // Each field is first filled with a value the manager must overwrite: the service type always
    // becomes 0x10 and the wait hint 0.
    status.serviceType = 0;
    status.currentState = 99;
    status.controlsAccepted = 99;
    status.waitHint = 99;
    ASSERT_EQ(manager_->QueryStatus(c.name, status), 0);
    EXPECT_EQ(status.currentState, c.state);
    EXPECT_EQ(status.controlsAccepted, c.controls);
    EXPECT_EQ(status.serviceType, 0x10u);
    EXPECT_EQ(status.waitHint, 0u);
  }
}

TEST_F(SystemdManagerTest, LetterCaseFallsBackToLowerCase) {
  TServiceStatus status;
  ASSERT_EQ(manager_->QueryStatus("SSH", status), 0);
  EXPECT_EQ(status.currentState, service_state::kRunning);
  ASSERT_EQ(manager_->QueryStatus("MixedCase", status), 0);
  EXPECT_EQ(manager_->QueryStatus("NoSuchUnit", status), 1060);
  // A name is asked as given with ".service" and, if not found, asked once more in lower case:
  // "SSH" costs two calls, "MixedCase" is found on the first, and "NoSuchUnit" fails twice before
  // 1060.
  EXPECT_EQ(AskedUnits(),
            (std::vector<std::string>{"SSH.service", "ssh.service", "MixedCase.service",
                                      "NoSuchUnit.service", "nosuchunit.service"}));
}

TEST_F(SystemdManagerTest, MissingUnitsDoNotExist) {
  TServiceStatus status;
  EXPECT_EQ(manager_->QueryStatus("no-such-unit-4711", status), 1060);
  // A name that is already lower case is asked only once.
  EXPECT_EQ(AskedUnits(), std::vector<std::string>{"no-such-unit-4711.service"});
}

TEST_F(SystemdManagerTest, InvalidNamesNeverRunSystemctl) {
  std::vector<std::string> names = InvalidNames();
  // Valid for Windows, but no unit can have them.
  names.insert(names.end(),
               {"with space", "getty@", "@tty1", "caf\xC3\xA9", std::string(248, 'a')});
  for (const std::string& name : names) {
    TServiceStatus status;
    EXPECT_EQ(manager_->QueryStatus(name, status), 1060) << name;
  }
  // Only the script creates the log, so its absence proves systemctl never ran for any of these
  // names.
  EXPECT_FALSE(fs::exists(Log()));
}

TEST_F(SystemdManagerTest, ASystemctlThatFailsIsNoMissingService) {
  // A failing exit and output without properties both give 1722, not the 1060 of a missing unit.
  for (const char* name : {"broken", "garbled"}) {
    TServiceStatus status;
    EXPECT_EQ(manager_->QueryStatus(name, status), 1722) << name;
  }
}

// ---------------------------------------------------------------- init scripts

// Init scripts and pid files in temporary folders.
class InitScriptManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // alpha's pid file holds this test's own pid, so it is alive, while beta's pid cannot exist.
    // delta keeps its pid file in a folder named after the service, and Mixed has none. The
    // entries from plain on are files or folders that must not count as services.
    WriteFile(InitDir() / "alpha", "#!/bin/sh\n", true);
    WriteFile(RunDir() / "alpha.pid", std::to_string(::getpid()) + "\n");
    WriteFile(InitDir() / "beta", "#!/bin/sh\n", true);
    WriteFile(RunDir() / "beta.pid", "1073741800\n");  // beyond any pid the kernel gives
    WriteFile(InitDir() / "delta", "#!/bin/sh\n", true);
    WriteFile(RunDir() / "delta" / "worker.pid", std::to_string(::getpid()));
    WriteFile(InitDir() / "Mixed", "#!/bin/sh\n", true);
    WriteFile(InitDir() / "plain", "not executable\n");
    WriteFile(InitDir() / "README", "#!/bin/sh\n", true);
    WriteFile(InitDir() / ".hidden", "#!/bin/sh\n", true);
    fs::create_directories(InitDir() / "folder");
    // With no systemctl path the manager answers from the init scripts and pid files.
    manager_ = MakeLocalServiceManager({std::nullopt, InitDir(), RunDir()});
  }
  fs::path InitDir() const { return dir_.Path() / "init.d"; }
  fs::path RunDir() const { return dir_.Path() / "run"; }

  TTempDir dir_;
  std::unique_ptr<TServiceManager> manager_;
};

TEST_F(InitScriptManagerTest, PidFilesTellWhetherAScriptRuns) {
  struct TCase {
    const char* name;
    std::uint32_t state;
    std::uint32_t controls;
  } cases[] = {
      {"alpha", service_state::kRunning, 1}, {"ALPHA", service_state::kRunning, 1},
      {"beta", service_state::kStopped, 0},  {"delta", service_state::kRunning, 1},
      {"Mixed", service_state::kStopped, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TServiceStatus status;
    ASSERT_EQ(manager_->QueryStatus(c.name, status), 0);
    EXPECT_EQ(status.currentState, c.state);
    EXPECT_EQ(status.controlsAccepted, c.controls);
  }
}

TEST_F(InitScriptManagerTest, WhatIsNoServiceDoesNotExist) {
  std::vector<std::string> names = InvalidNames();
  // Besides invalid names, a non-executable file, README and .hidden (both executable), a folder,
  // a missing script and path tricks all answer 1060.
  names.insert(names.end(), {"plain", "README", ".hidden", "folder", "gamma", "mixed", ".", "..",
                             "../init.d/alpha"});
  for (const std::string& name : names) {
    TServiceStatus status;
    EXPECT_EQ(manager_->QueryStatus(name, status), 1060) << name;
  }
}

// ---------------------------------------------------------------- this machine

TEST(LocalServiceManagerTest, AMissingServiceDoesNotExist) {
  int error = -1;
  // An empty computer name opens this machine's manager, whatever its init system.
  std::unique_ptr<TServiceManager> manager = TServiceManager::Open("", error);
  ASSERT_NE(manager, nullptr);
  TServiceStatus status;
  // A missing service and every invalid name answer 1060 here too.
  EXPECT_EQ(manager->QueryStatus("quenlar-no-such-service-4711", status), 1060);
  for (const std::string& name : InvalidNames()) {
    EXPECT_EQ(manager->QueryStatus(name, status), 1060) << name;
  }
}

TEST(LocalServiceManagerTest, InitScriptsOfThisMachineAgreeWithWin32Service) {
  // Skipped when systemctl is found, and also when the WMI layer lists no services.
  if (LocalSystemctl()) {
    GTEST_SKIP() << "systemd is the init system here; its path is covered with a stand-in";
  }
  bool known = false;
  std::vector<TWmiObject> services = LocalWmiClass("Win32_Service", known);
  // `known` shows that the WMI layer knows the class at all, which is separate from having no
  // instances.
  ASSERT_TRUE(known);
  if (services.empty()) GTEST_SKIP() << "no init scripts in " << kInitScriptDir;
  int error = -1;
  std::unique_ptr<TServiceManager> manager = TServiceManager::Open(".", error);
  ASSERT_NE(manager, nullptr);
  for (const TWmiObject& service : services) {
    // Find's result is dereferenced without a check, so every listed service must carry Name and,
    // below, State.
    std::string name = service.Find("Name")->Value.Text;
    SCOPED_TRACE(name);
    TServiceStatus status;
    ASSERT_EQ(manager->QueryStatus(name, status), 0);
    // The manager's state must match the one derived from the WMI State text.
    EXPECT_EQ(status.currentState, ServiceStateCode(service.Find("State")->Value.Text));
  }
}

}  // namespace
}  // namespace quenlar
