// The product's supervisor for real: records, pid files and journals in a temporary folder, and
// real programs (/bin/sleep and small shell scripts) started, asked about and stopped.
#include "platform/services/supervisor_service_manager.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_bytes.h"
#include "platform/process/detached_process.h"
#include "platform/services/local_service_manager.h"
#include "temp_dir.h"
#include "test_processes.h"
#include "util/clock.h"

namespace quenlar {
namespace {

namespace fs = std::filesystem;
using namespace service_error;

std::string ReadText(const fs::path& file) {
  return test::FileBytes(file);
}

void WriteScript(const fs::path& file, const std::string& body) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::trunc) << "#!/bin/sh\n" << body;
  // Besides the owner, group and others may read and run the script.
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                            fs::perms::group_exec | fs::perms::others_exec);
}

pid_t PidIn(const fs::path& file) {
  std::string text = ReadText(file);
  // Empty text gives pid 0; other text must start with a number or std::stol throws.
  return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
}

// Waits (bounded) until the journal holds `text`; a script writes it soon after it starts.
bool JournalShows(const fs::path& journal, const std::string& text) {
  // Polls every 50 ms for at most 10 seconds, since the program writes its journal some time after
  // the start call returns.
  auto deadline = MonotonicNow() + std::chrono::seconds(10);
  while (ReadText(journal).find(text) == std::string::npos) {
    if (MonotonicNow() >= deadline) return false;
    SleepFor(std::chrono::milliseconds(50));
  }
  return true;
}

TServiceConfig Sleeper(std::uint32_t waitHintMs = 5000) {
  TServiceConfig config;
  config.displayName = "Sleeping Service";
  config.binaryPath = "/bin/sleep";
  // The argument keeps sleep running far longer than any test, so only a stop or delete ends it.
  config.arguments = {"1000"};
  config.waitHintMs = waitHintMs;
  return config;
}

class SupervisorTest : public testing::Test {
 protected:
  void SetUp() override { manager_ = NewManager(); }
  void TearDown() override {
    // No test leaves a program running.
    std::vector<TServiceEntry> services;
    manager_->EnumServices(services);
    // Deleting also stops a running service, as CallsAnswerWindowsErrors shows, so this ends every
    // program a test started.
    for (const TServiceEntry& entry : services) manager_->DeleteService(entry.name);
  }
  std::unique_ptr<TServiceManager> NewManager() const {
    // Every manager made here uses the same folders, so two managers share their records, pid
    // files and database lock.
    return MakeLocalServiceManager(
        {std::nullopt, dir_.Path() / "init.d", dir_.Path() / "run", kSystemdUnitDir, Records()});
  }
  fs::path Records() const { return dir_.Path() / "services"; }
  std::uint32_t State(const std::string& name) {
    TServiceStatus status;
    EXPECT_EQ(manager_->QueryStatus(name, status), kSuccess) << name;
    return status.currentState;
  }

  TTempDir dir_;
  std::unique_ptr<TServiceManager> manager_;
};

TEST_F(SupervisorTest, StartsAndStopsARealProgram) {
  ASSERT_EQ(manager_->CreateService("QSleep", Sleeper()), kSuccess);
  // Records keep the spelling given at creation, while every later call may use any letter case.
  EXPECT_TRUE(fs::is_regular_file(Records() / "QSleep.service"));
  EXPECT_EQ(State("qsleep"), service_state::kStopped);

  ASSERT_EQ(manager_->StartService("qsleep"), kSuccess);
  pid_t pid = PidIn(Records() / "QSleep.pid");
  ASSERT_GT(pid, 1);
  EXPECT_TRUE(ProcessAlive(pid));
  // The recorded pid is the program itself, not some process that started it.
  EXPECT_EQ(ProcessExecutable(pid).filename(), "sleep");
  TServiceStatus status;
  ASSERT_EQ(manager_->QueryStatus("QSLEEP", status), kSuccess);
  EXPECT_EQ(status.currentState, service_state::kRunning);
  EXPECT_EQ(status.controlsAccepted, 1u);
  // Another manager object (another process, in the product) sees the same state.
  EXPECT_EQ(NewManager()->QueryStatus("QSleep", status), kSuccess);
  EXPECT_EQ(status.currentState, service_state::kRunning);

  ASSERT_EQ(manager_->StopService("QSleep", status), kSuccess);
  EXPECT_EQ(status.currentState, service_state::kStopped);
  EXPECT_FALSE(ProcessAlive(pid));
  // Stopping removes the pid file, and deleting then removes the record.
  EXPECT_FALSE(fs::exists(Records() / "QSleep.pid"));
  EXPECT_EQ(State("QSleep"), service_state::kStopped);

  ASSERT_EQ(manager_->DeleteService("QSleep"), kSuccess);
  EXPECT_EQ(manager_->QueryStatus("QSleep", status), kServiceDoesNotExist);
  EXPECT_FALSE(fs::exists(Records() / "QSleep.service"));
}

TEST_F(SupervisorTest, AProgramGetsItsArgumentsAndWritesItsJournal) {
  fs::path script = dir_.Path() / "programs with blanks" / "echo args.sh";
  WriteScript(script, "echo \"args:$1|$2|$#\"\nwhile :; do sleep 1; done\n");
  TServiceConfig config;
  config.binaryPath = script.string();
  // The path and an argument both contain blanks, and '$' and '%' reach the program literally: the
  // script sees two arguments.
  config.arguments = {"one two", "$HOME%n"};
  ASSERT_EQ(manager_->CreateService("Echo", config), kSuccess);
  ASSERT_EQ(manager_->StartService("Echo"), kSuccess);
  EXPECT_EQ(State("Echo"), service_state::kRunning);  // a script runs as its interpreter
  // The program's output goes to "<name>.log" in the records folder.
  EXPECT_TRUE(JournalShows(Records() / "Echo.log", "args:one two|$HOME%n|2\n"))
      << ReadText(Records() / "Echo.log");
  TServiceStatus status;
  EXPECT_EQ(manager_->StopService("Echo", status), kSuccess);
}

TEST_F(SupervisorTest, AProgramThatIgnoresTermIsKilledAfterTheWaitHint) {
  fs::path script = dir_.Path() / "stubborn.sh";
  WriteScript(script, "trap '' TERM\necho ready\nwhile :; do sleep 1; done\n");
  TServiceConfig config;
  config.binaryPath = script.string();
  // A wait hint of 300 ms bounds how long a stop waits after TERM before the program is killed.
  config.waitHintMs = 300;
  ASSERT_EQ(manager_->CreateService("Stubborn", config), kSuccess);
  ASSERT_EQ(manager_->StartService("Stubborn"), kSuccess);
  // Waiting for "ready" makes sure the TERM trap is in place before the stop.
  ASSERT_TRUE(JournalShows(Records() / "Stubborn.log", "ready\n"));  // TERM is ignored now
  pid_t pid = PidIn(Records() / "Stubborn.pid");
  TServiceStatus status;
  ASSERT_EQ(manager_->StopService("Stubborn", status), kSuccess);
  EXPECT_FALSE(ProcessAlive(pid));
  EXPECT_EQ(status.currentState, service_state::kStopped);
}

TEST_F(SupervisorTest, AProgramThatEndsAtOnceDidNotStart) {
  TServiceConfig config;
  config.binaryPath = "/bin/true";
  ASSERT_EQ(manager_->CreateService("Quick", config), kSuccess);
  // /bin/true exits at once, so the start counts as failed with kServiceRequestTimeout and leaves
  // no pid file.
  EXPECT_EQ(manager_->StartService("Quick"), kServiceRequestTimeout);
  EXPECT_EQ(State("Quick"), service_state::kStopped);
  EXPECT_FALSE(fs::exists(Records() / "Quick.pid"));
}

TEST_F(SupervisorTest, AMissingProgramCannotStart) {
  TServiceConfig config;
  config.binaryPath = (dir_.Path() / "no-such-program").string();
  ASSERT_EQ(manager_->CreateService("Missing", config), kSuccess);
  // A program that does not exist fails the start with code 2, and the service stays stopped.
  EXPECT_EQ(manager_->StartService("Missing"), 2);
  EXPECT_EQ(State("Missing"), service_state::kStopped);
}

TEST_F(SupervisorTest, AStalePidOfAnotherProgramCountsAsStopped) {
  ASSERT_EQ(manager_->CreateService("Stale", Sleeper()), kSuccess);
  test::TLiveChild other;  // alive, but runs this test program, not /bin/sleep
  ASSERT_GT(other.Pid(), 0);
  // The pid file names a live process that is not /bin/sleep, so the service must not count it as
  // its own.
  std::ofstream(Records() / "Stale.pid") << other.Pid() << "\n";
  EXPECT_EQ(State("Stale"), service_state::kStopped);
  TServiceStatus status;
  // The stale pid is not signalled, and the stop removes the stale pid file, so the following
  // start succeeds.
  EXPECT_EQ(manager_->StopService("Stale", status), kServiceNotActive);
  EXPECT_TRUE(ProcessAlive(other.Pid()));  // never signalled
  EXPECT_FALSE(fs::exists(Records() / "Stale.pid"));
  EXPECT_EQ(manager_->StartService("Stale"), kSuccess);
  EXPECT_EQ(State("Stale"), service_state::kRunning);
}

TEST_F(SupervisorTest, CallsAnswerWindowsErrors) {
  ASSERT_EQ(manager_->CreateService("Known", Sleeper()), kSuccess);
  TServiceConfig disabled = Sleeper();
  disabled.startType = service_start::kDisabled;
  ASSERT_EQ(manager_->CreateService("Off", disabled), kSuccess);
  TServiceConfig noUser = Sleeper();
  noUser.account = ".\\no-such-user-4711";
  TServiceConfig otherDomain = Sleeper();
  otherDomain.account = "SOMEDOMAIN\\root";
  TServiceConfig relative = Sleeper();
  relative.binaryPath = "sleep";
  ASSERT_EQ(manager_->StartService("Known"), kSuccess);
  TServiceStatus status;

  struct TCase {
    const char* what;
    int answer;
    int expected;
  } cases[] = {
      {"create existing", manager_->CreateService("Known", Sleeper()), kServiceExists},
      {"create existing, other case", manager_->CreateService("KNOWN", Sleeper()), kServiceExists},
      {"create invalid name", manager_->CreateService("a/b", Sleeper()), kInvalidName},
      {"create unknown user", manager_->CreateService("NoUser", noUser), kInvalidServiceAccount},
      {"create other domain", manager_->CreateService("Dom", otherDomain), kInvalidServiceAccount},
      {"create relative program", manager_->CreateService("Rel", relative), 87},
      {"start running", manager_->StartService("known"), kServiceAlreadyRunning},
      {"start disabled", manager_->StartService("Off"), kServiceDisabled},
      {"start missing", manager_->StartService("Nothing"), kServiceDoesNotExist},
      {"start invalid name", manager_->StartService("-x"), kInvalidName},
      {"stop stopped", manager_->StopService("Off", status), kServiceNotActive},
      {"stop missing", manager_->StopService("Nothing", status), kServiceDoesNotExist},
      {"delete missing", manager_->DeleteService("Nothing"), kServiceDoesNotExist},
      {"account unknown", manager_->ChangeServiceAccount("Known", "no-such-user-4711", "pw"),
       kInvalidServiceAccount},
      {"account of missing", manager_->ChangeServiceAccount("Nothing", "root", ""),
       kServiceDoesNotExist},
      {"status invalid name", manager_->QueryStatus("a\\b", status), kServiceDoesNotExist},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
  // A refused creation leaves no record behind.
  EXPECT_FALSE(fs::exists(Records() / "NoUser.service"));
  // Deleting a running service stops it first.
  pid_t pid = PidIn(Records() / "Known.pid");
  EXPECT_EQ(manager_->DeleteService("KNOWN"), kSuccess);
  EXPECT_FALSE(ProcessAlive(pid));
}

TEST_F(SupervisorTest, ThePasswordIsNeverStored) {
  ASSERT_EQ(manager_->CreateService("Acct", Sleeper()), kSuccess);
  ASSERT_EQ(manager_->ChangeServiceAccount("Acct", "root", "Secret-Password-4711"), kSuccess);
  // The record file must not contain the password given to ChangeServiceAccount.
  EXPECT_EQ(ReadText(Records() / "Acct.service").find("Secret-Password-4711"), std::string::npos);
  TServiceConfig config;
  // The lower-case name finds "Acct", and the other fields survive the change of account.
  ASSERT_EQ(manager_->QueryConfig("acct", config), kSuccess);
  EXPECT_EQ(config.account, "LocalSystem");  // root is the system account
  EXPECT_EQ(config.displayName, "Sleeping Service");
  EXPECT_EQ(config.arguments, std::vector<std::string>{"1000"});
}

TEST_F(SupervisorTest, RootRunsAServiceAsItsAccount) {
  passwd* nobody = ::getpwnam("nobody");
  // Starting as another account needs root, and the test skips when not run as root or when the
  // user nobody does not exist.
  if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and the user nobody";
  uid_t uid = nobody->pw_uid;
  TServiceConfig config = Sleeper();
  config.account = ".\\nobody";
  ASSERT_EQ(manager_->CreateService("AsNobody", config), kSuccess);
  ASSERT_EQ(manager_->StartService("AsNobody"), kSuccess);
  pid_t pid = PidIn(Records() / "AsNobody.pid");
  std::string procStatus = ReadText("/proc/" + std::to_string(pid) + "/status");
  // The first number on /proc's Uid line is the real uid, which must be nobody's.
  std::string uidLine = "\nUid:\t" + std::to_string(uid) + "\t";
  EXPECT_NE(procStatus.find(uidLine), std::string::npos) << procStatus;
  TServiceConfig stored;
  ASSERT_EQ(manager_->QueryConfig("AsNobody", stored), kSuccess);
  // ".\nobody" is stored without its ".\" prefix.
  EXPECT_EQ(stored.account, "nobody");
}

TEST_F(SupervisorTest, TheDatabaseLockHasOneHolder) {
  ASSERT_EQ(manager_->CreateService("Locked", Sleeper()), kSuccess);
  std::unique_ptr<TServiceManager> other = NewManager();
  // The lock is held through the shared folders, so the second manager can neither lock nor start
  // while the first holds it.
  EXPECT_EQ(manager_->LockDatabase(), kSuccess);
  EXPECT_EQ(other->LockDatabase(), kServiceDatabaseLocked);
  EXPECT_EQ(other->StartService("Locked"), kServiceDatabaseLocked);
  EXPECT_EQ(manager_->UnlockDatabase(), kSuccess);
  // A second unlock answers 1071, since the first has already freed the lock.
  EXPECT_EQ(manager_->UnlockDatabase(), 1071);
  EXPECT_EQ(other->LockDatabase(), kSuccess);
  EXPECT_EQ(other->UnlockDatabase(), kSuccess);
}

TEST_F(SupervisorTest, ServicesAreListedInNameOrder) {
  for (const char* name : {"beta", "Alpha", "gamma"}) {
    ASSERT_EQ(manager_->CreateService(name, Sleeper()), kSuccess);
  }
  ASSERT_EQ(manager_->StartService("gamma"), kSuccess);
  std::vector<TServiceEntry> services;
  // Services are listed by name, not by creation order, and each entry carries its current status
  // and display name.
  ASSERT_EQ(manager_->EnumServices(services), kSuccess);
  ASSERT_EQ(services.size(), 3u);
  EXPECT_EQ(services[0].name, "Alpha");
  EXPECT_EQ(services[1].name, "beta");
  EXPECT_EQ(services[2].name, "gamma");
  EXPECT_EQ(services[2].status.currentState, service_state::kRunning);
  EXPECT_EQ(services[0].displayName, "Sleeping Service");
}

}  // namespace
}  // namespace quenlar
