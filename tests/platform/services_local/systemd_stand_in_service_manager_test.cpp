// The systemd backend against a stand-in systemctl: this machine has no systemd, so a shell
// script written by the test plays systemctl. It logs its arguments and keeps each unit's state
// in a small file that "start" and "stop" change and "show" and "list-units" read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_bytes.h"
#include "platform/services/local_service_manager.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

namespace fs = std::filesystem;
using namespace service_error;

// Reads the whole file as text. Used for the unit files and for the call log.
std::string ReadText(const fs::path& file) {
  return test::FileBytes(file);
}

// The binary path holds a space, so the unit file must quote each word of ExecStart to keep the
// path as one word.
TServiceConfig Program() {
  TServiceConfig config;
  config.displayName = "Quenlar Test Service";
  config.binaryPath = "/opt/quenlar server/bin/ostrend";
  config.arguments = {"--foreground"};
  config.waitHintMs = 2000;
  return config;
}

class SystemdStandInTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Units());
    fs::create_directories(States());
    // The script appends every argument line to calls.log and takes its last argument as the unit.
    // A unit with no file in units is "none". Otherwise its state is the two words in its state
    // file, or "inactive dead" when there is none. start and stop rewrite the state file, show
    // prints key=value lines, daemon-reload, enable and disable do nothing, and any other command
    // exits 1.
    std::ofstream(Systemctl()) << "#!/bin/sh\n"
                               << "units='" << Units().string() << "'\n"
                               << "states='" << States().string() << "'\n"
                               << "echo \"$*\" >> '" << Log().string() << "'\n"
                               << R"(eval "unit=\${$#}"
state() {
  if [ ! -f "$units/$1" ]; then echo "none"
  elif [ -f "$states/$1" ]; then cat "$states/$1"
  else echo "inactive dead"; fi
}
case "$1" in
  show)
    set -- $(state "$unit")
    if [ "$1" = none ]; then
      printf 'LoadState=not-found\nActiveState=inactive\nSubState=dead\n'
    else
      printf 'LoadState=loaded\nActiveState=%s\nSubState=%s\n' "$1" "$2"
      printf 'Description=Stand-in unit\nUnitFileState=enabled\n'
    fi ;;
  start) echo "active running" > "$states/$unit" ;;
  stop) echo "inactive dead" > "$states/$unit" ;;
  daemon-reload|enable|disable) ;;
  list-units)
    for file in "$units"/*.service; do
      [ -f "$file" ] || continue
      name=$(basename "$file")
      echo "$name loaded $(state "$name") Stand-in unit"
    done ;;
  *) exit 1 ;;
esac
)";
    // owner_all replaces the whole mode with read, write and execute for the owner. The manager
    // needs execute to run the script.
    fs::permissions(Systemctl(), fs::perms::owner_all);
    // Arguments in order: systemctl path, init.d folder, run folder, units folder, services
    // folder. The units folder is also where the script looks for units in show and list-units.
    manager_ = MakeLocalServiceManager({Systemctl().string(), dir_.Path() / "init.d",
                                        dir_.Path() / "run", Units(), dir_.Path() / "services"});
  }
  fs::path Systemctl() const { return dir_.Path() / "systemctl"; }
  fs::path Units() const { return dir_.Path() / "units"; }
  fs::path States() const { return dir_.Path() / "states"; }
  fs::path Log() const { return dir_.Path() / "calls.log"; }
  // The log holds "$*" of each call, one per line, so checking "enable -- Ostrend.service" finds
  // the call made with exactly those arguments at the end of a line.
  bool Called(const std::string& line) const {
    return ReadText(Log()).find(line + "\n") != std::string::npos;
  }

  TTempDir dir_;
  std::unique_ptr<TServiceManager> manager_;
};

// The unit file keeps the name's case as created ("Ostrend.service"), while the later lookup as
// "OSTREND" still finds the service.
TEST_F(SystemdStandInTest, CreateWritesAUnitAndEnablesIt) {
  TServiceConfig config = Program();
  config.account = "nobody";
  ASSERT_EQ(manager_->CreateService("Ostrend", config), kSuccess);
  std::string unit = ReadText(Units() / "Ostrend.service");
  EXPECT_NE(unit.find("ExecStart=\"/opt/quenlar server/bin/ostrend\" \"--foreground\"\n"),
            std::string::npos)
      << unit;
  EXPECT_NE(unit.find("Type=simple\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("Restart=on-failure\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("User=nobody\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("Description=Quenlar Test Service\n"), std::string::npos) << unit;
  EXPECT_TRUE(Called("daemon-reload"));
  EXPECT_TRUE(Called("enable -- Ostrend.service"));

  TServiceConfig stored;
  ASSERT_EQ(manager_->QueryConfig("OSTREND", stored), kSuccess);
  EXPECT_EQ(stored.binaryPath, config.binaryPath);
  EXPECT_EQ(stored.account, "nobody");
}

// Follows one service through its life: stopped after creation, running once start writes "active
// running" to its state file, listed by list-units, stopped, then deleted. Each step names it in a
// different case.
TEST_F(SystemdStandInTest, StartAndStopGoThroughSystemctl) {
  ASSERT_EQ(manager_->CreateService("Ostrend", Program()), kSuccess);
  TServiceStatus status;
  ASSERT_EQ(manager_->QueryStatus("ostrend", status), kSuccess);
  EXPECT_EQ(status.currentState, service_state::kStopped);

  ASSERT_EQ(manager_->StartService("ostrend"), kSuccess);
  EXPECT_TRUE(Called("start -- Ostrend.service"));
  ASSERT_EQ(manager_->QueryStatus("Ostrend", status), kSuccess);
  EXPECT_EQ(status.currentState, service_state::kRunning);
  // The script's start never fails, so kServiceAlreadyRunning must come from the manager reading
  // the state first.
  EXPECT_EQ(manager_->StartService("Ostrend"), kServiceAlreadyRunning);

  std::vector<TServiceEntry> services;
  ASSERT_EQ(manager_->EnumServices(services), kSuccess);
  ASSERT_EQ(services.size(), 1u);
  EXPECT_EQ(services[0].name, "Ostrend");
  EXPECT_EQ(services[0].displayName, "Quenlar Test Service");
  EXPECT_EQ(services[0].status.currentState, service_state::kRunning);

  ASSERT_EQ(manager_->StopService("Ostrend", status), kSuccess);
  EXPECT_TRUE(Called("stop -- Ostrend.service"));
  EXPECT_EQ(status.currentState, service_state::kStopped);
  // The state file now reads "inactive dead", so a second stop is refused as not active.
  EXPECT_EQ(manager_->StopService("Ostrend", status), kServiceNotActive);

  ASSERT_EQ(manager_->DeleteService("OSTREND"), kSuccess);
  EXPECT_TRUE(Called("disable -- Ostrend.service"));
  EXPECT_FALSE(fs::exists(Units() / "Ostrend.service"));
  EXPECT_EQ(manager_->QueryStatus("Ostrend", status), kServiceDoesNotExist);
}

// Every call runs while cases is built, in array order, before any check. Each TCase pairs the
// call's answer with the Windows error the manager must map it to.
TEST_F(SystemdStandInTest, CallsAnswerWindowsErrors) {
  ASSERT_EQ(manager_->CreateService("Ostrend", Program()), kSuccess);
  TServiceConfig disabled = Program();
  disabled.startType = service_start::kDisabled;
  ASSERT_EQ(manager_->CreateService("Off", disabled), kSuccess);
  TServiceConfig noUser = Program();
  noUser.account = "no-such-user-4711";
  TServiceStatus status;
  struct TCase {
    const char* what;
    int answer;
    int expected;
  } cases[] = {
      {"create existing", manager_->CreateService("ostrend", Program()), kServiceExists},
      {"create no unit name", manager_->CreateService("with space", Program()), kInvalidName},
      {"create unknown user", manager_->CreateService("NoUser", noUser), kInvalidServiceAccount},
      {"start disabled", manager_->StartService("Off"), kServiceDisabled},
      {"start missing", manager_->StartService("nothing"), kServiceDoesNotExist},
      {"stop stopped", manager_->StopService("Ostrend", status), kServiceNotActive},
      {"delete missing", manager_->DeleteService("nothing"), kServiceDoesNotExist},
      {"account unknown", manager_->ChangeServiceAccount("Ostrend", "no-such-user-4711", "x"),
       kInvalidServiceAccount},
  };
  // The note text names the failing case, since the loop itself gives no other clue.
  for (const TCase& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
  EXPECT_TRUE(Called("disable -- Off.service"));
  // A create refused for an unknown account must leave no unit file behind.
  EXPECT_FALSE(fs::exists(Units() / "NoUser.service"));
}

}  // namespace
}  // namespace quenlar
