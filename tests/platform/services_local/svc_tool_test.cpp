// quenlar-svc run as a program: against this computer's supervisor in a temporary machine root,
// and against a lab host of a copy of the demo lab (a start or stop is recorded in the lab).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/services/local_init_system.h"
#include "platform/services/local_service_manager.h"
#include "run_program.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

namespace fs = std::filesystem;

// One run of the tool: its arguments, the exit code it must end with, and a text that must appear
// somewhere in standard output and in standard error. An empty text matches any stream, because
// find of an empty string returns 0, so a step can check just one stream.
struct TSvcStep {
  std::vector<std::string> args;
  int exitCode;
  std::string output;  // a part standard output must hold
  std::string errors;  // a part standard error must hold
};

// Every step runs in order against the same state, so a later step sees what an earlier one did (a
// start before a status). Every pair in env is passed to each run. Only non-fatal checks are used,
// so a failing step does not stop the loop.
void RunSteps(const std::vector<TSvcStep>& steps,
              const std::vector<std::pair<std::string, std::string>>& env) {
  for (const TSvcStep& step : steps) {
    std::string line;
    for (const std::string& arg : step.args) line += arg + " ";
    // Tags every failure inside this step with its joined arguments, for example "status
    // tool-sleeper ".
    SCOPED_TRACE(line);
    TProgramRun run = RunProgram("quenlar-svc", step.args, env);
    EXPECT_EQ(run.exitCode, step.exitCode) << run.errors;
    EXPECT_NE(run.output.find(step.output), std::string::npos) << run.output;
    EXPECT_NE(run.errors.find(step.errors), std::string::npos) << run.errors;
  }
}

TEST(SvcToolTest, ManagesThisComputersSupervisedServices) {
  if (LocalSystemctl()) GTEST_SKIP() << "systemd runs here: the tool would use the real one";
  // The tool and this test share the test run's machine root (QUENLAR_MACHINE_ROOT).
  TTempDir scripts;
  TServiceConfig config;
  config.displayName = "Tool Sleeper";
  config.binaryPath = "/bin/sleep";
  config.arguments = {"1000"};
  // With nullopt in place of a systemctl path the manager does not go through systemctl. Its
  // scripts and run folders sit in a temporary folder that is removed when the test ends.
  std::unique_ptr<TServiceManager> manager =
      MakeLocalServiceManager({std::nullopt, scripts.Path() / "init.d", scripts.Path() / "run"});
  ASSERT_EQ(manager->CreateService("tool-sleeper", config), 0);

  // One sequence in which each step depends on the one before. Argument errors exit 2. The lookup
  // ignores case ("Tool-Sleeper"). A second start and a second stop exit 1 with the Windows error
  // text. The sequence ends with the service stopped.
  RunSteps(
      {
          {{"--help"}, 0, "usage: quenlar-svc", ""},
          {{}, 2, "", "no command given"},
          {{"status"}, 2, "", "status needs one service name"},
          {{"restart", "x"}, 2, "", "unknown command restart"},
          {{"list"}, 0, "tool-sleeper\tstopped\tTool Sleeper\n", ""},
          {{"status", "Tool-Sleeper"}, 0, "     State: stopped\n", ""},
          {{"start", "tool-sleeper"}, 0, "tool-sleeper: running\n", ""},
          {{"status", "tool-sleeper"}, 0, "   Program: /bin/sleep 1000\n", ""},
          {{"list"}, 0, "tool-sleeper\trunning\t", ""},
          {{"start", "tool-sleeper"},
           1,
           "",
           "quenlar-svc: start tool-sleeper: error 1056: An instance of the service is already "
           "running.\n"},
          {{"stop", "tool-sleeper"}, 0, "tool-sleeper: stopped\n", ""},
          {{"stop", "tool-sleeper"}, 1, "", "error 1062: The service has not been started.\n"},
          {{"status", "no-such-service"}, 1, "", "error 1060: The specified service does not"},
      },
      {});
  // This line is reached even when steps fail, since RunSteps only uses EXPECT. The service then
  // does not stay in the shared machine root for later tests.
  manager->DeleteService("tool-sleeper");
}

TEST(SvcToolTest, StartsAndStopsALabHostsServices) {
  TTempDir lab;
  // The stop and start below change this copy, never the demo lab itself. TTempDir removes the
  // copy.
  fs::copy(QUENLAR_DEMO_LAB_DIR, lab.Path(), fs::copy_options::recursive);
  // Browser is stopped and then started again, so the copy ends in its starting state. Alerter
  // gives 1058 on start and 1062 on stop, and an unknown host answers 1722. The two variables
  // point the tool at the copy and make host names resolve through the lab.
  RunSteps(
      {
          {{"--computer", "DEM-DC01", "status", "Browser"}, 0, "State: running\n", ""},
          {{"--computer", "DEM-DC01", "stop", "browser"}, 0, "browser: stopped\n", ""},
          {{"--computer", "DEM-DC01", "status", "Browser"}, 0, "State: stopped\n", ""},
          {{"--computer", "DEM-DC01", "list"}, 0, "Browser\tstopped\tComputer Browser\n", ""},
          {{"--computer", "DEM-DC01", "start", "Browser"}, 0, "Browser: running\n", ""},
          {{"--computer", "DEM-DC01", "start", "Alerter"}, 1, "", "error 1058:"},
          {{"--computer", "DEM-DC01", "stop", "Alerter"}, 1, "", "error 1062:"},
          {{"--computer", "NO-SUCH-HOST", "list"}, 1, "", "error 1722:"},
      },
      {{"QUENLAR_LAB_DIR", lab.Path().string()}, {"QUENLAR_NAME_LOOKUP", "lab"}});
}

}  // namespace
}  // namespace quenlar
