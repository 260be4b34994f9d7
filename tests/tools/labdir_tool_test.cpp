// quenlar-labdir run as a program on a copy of the demo network: the directory servers it
// starts answer serverless paths of the lab's domains, status shows them, stop ends them.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_program.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

class LabDirToolTest : public testing::Test {
 protected:
  TTempDir temp_;
  std::filesystem::path lab_ = temp_.Path() / "lab";

  LabDirToolTest() {
    // The lab's files only: a run/ folder left by a directory started on the demo is not the lab.
    const std::filesystem::path demo = QUENLAR_DEMO_LAB_DIR;
    std::filesystem::create_directories(lab_);
    std::filesystem::copy(demo / "lab.ini", lab_ / "lab.ini");
    for (const char* folder : {"domains", "hosts"}) {
      std::filesystem::copy(demo / folder, lab_ / folder, std::filesystem::copy_options::recursive);
    }
  }
  ~LabDirToolTest() override { Run("quenlar-labdir", {"stop", lab_.string()}); }

  TProgramRun Run(const std::string& program, const std::vector<std::string>& args) {
    return RunProgram(program, args,
                      {{"QUENLAR_LAB_DIR", lab_.string()},
                       {"QUENLAR_MACHINE_ROOT", (temp_.Path() / "root").string()},
                       {"QUENLAR_NAME_LOOKUP", "lab"}});
  }
};

TEST_F(LabDirToolTest, StartStatusAndStop) {
  TProgramRun start = Run("quenlar-labdir", {"start", lab_.string()});
  ASSERT_EQ(start.exitCode, 0) << start.errors;
  EXPECT_NE(start.output.find("BRANCH  DC=branch,DC=lab  ldap://127.2.0.2:"), std::string::npos)
      << start.output;
  EXPECT_NE(start.output.find("DEMO  DC=demo,DC=lab  ldap://127.1.0.2:"), std::string::npos);
  EXPECT_NE(start.output.find("started (process "), std::string::npos);

  TProgramRun query = Run("quenlar-net", {"ldap", "LDAP://OU=Workstations,DC=branch,DC=lab"});
  EXPECT_EQ(query.exitCode, 0) << query.errors;
  // The subtree holds the laptops' unit too.
  EXPECT_EQ(query.output, "BRA-WS0001\nBRA-WS0002\nBRA-WS0003\nBRA-WS0004\nBRA-LT0001\n");

  TProgramRun status = Run("quenlar-labdir", {"status"});  // the lab from QUENLAR_LAB_DIR
  EXPECT_EQ(status.exitCode, 0) << status.errors;
  EXPECT_NE(status.output.find("running (process "), std::string::npos) << status.output;

  TProgramRun stop = Run("quenlar-labdir", {"stop", lab_.string()});
  EXPECT_EQ(stop.exitCode, 0) << stop.errors;
  EXPECT_NE(stop.output.find("DEMO  DC=demo,DC=lab  -  stopped"), std::string::npos) << stop.output;
  EXPECT_NE(Run("quenlar-labdir", {"status"}).output.find("DEMO  DC=demo,DC=lab  -  not running"),
            std::string::npos);
}

TEST_F(LabDirToolTest, BadUseAndBadLabsAreReported) {
  struct TCase {
    std::vector<std::string> args;
    int exitCode;
    std::string errors;
  };
  const TCase cases[] = {
      {{}, 2, "usage: quenlar-labdir"},
      {{"restart"}, 2, "usage: quenlar-labdir"},
      {{"start", "a", "b"}, 2, "usage: quenlar-labdir"},
      {{"start", (temp_.Path() / "missing").string()}, 1, "quenlar-labdir: ELabError : "},
  };
  for (const TCase& c : cases) {
    TProgramRun run = Run("quenlar-labdir", c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.errors.find(c.errors), std::string::npos) << run.errors;
  }
  TProgramRun help = Run("quenlar-labdir", {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("usage: quenlar-labdir start|stop|status [LAB]"), std::string::npos);
}

}  // namespace
}  // namespace quenlar
