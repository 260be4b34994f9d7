// Every WMI step against this computer, answered by the local provider: none raises, and what
// the computer surely has is filled.
#include <gtest/gtest.h>

#include <unistd.h>

#include "collect/steps/wmi_steps.h"
#include "wmi_step_lab.h"

namespace quenlar {
namespace {

// Runs steps with "." as the computer, so the lab connects with an empty machine name instead of
// going to a lab host.
class WmiLocalStepsTest : public ::testing::Test {
 protected:
  // Applies the checks shared by every step run: nothing raised, each logged line at level 6 or
  // above, and the record marked online. It returns the run so each test can check its own fields.
  TWmiStepRun Run(TWmiStep step) {
    TWmiStepRun run = lab_.Run(step, ".");
    EXPECT_EQ(run.Raised, "");
    for (const TLoggedLine& line : run.Lines) EXPECT_GE(line.level, 6) << line;
    EXPECT_TRUE(run.Rec.IsOnline);
    return run;
  }

  TWmiStepLab lab_;
};

TEST_F(WmiLocalStepsTest, OperatingSystemIsAnNtFamilySystem) {
  const TWmiStepRun run = Run(WMI_OperatingSystem);
  // OS type 18 maps to 500 in the version helper's table.
  EXPECT_EQ(run.Rec.PlatformID, 500);
  EXPECT_GT(run.Rec.VersionMajor, 0);
  EXPECT_FALSE(run.Rec.OSProductName.empty());
  EXPECT_FALSE(run.Rec.OSCurrentVersion.empty());
}

TEST_F(WmiLocalStepsTest, ComputerSystemHasMemory) {
  const TWmiStepRun run = Run(WMI_ComputerSystem);
  EXPECT_GT(run.Rec.MemTotalPhysicalMB, 0);
  // IsLoggedOn must follow whether a user name was read, whatever the logon state of this
  // computer.
  EXPECT_EQ(run.Rec.IsLoggedOn, !run.Rec.UserName.empty());
}

TEST_F(WmiLocalStepsTest, ProcessorsAreThoseTheSystemCounts) {
  const TWmiStepRun run = Run(WMI_Processor);
  EXPECT_FALSE(run.Rec.CPUs.empty());
  // Fewer processors than sysconf configures may be listed, but never more.
  EXPECT_LE(run.Rec.CPUs.size(), static_cast<std::size_t>(sysconf(_SC_NPROCESSORS_CONF)));
}

// These runs skip Run, so they are held neither to the online flag nor to the level-6 floor. Only
// the first line must be the level-7 start line.
TEST_F(WmiLocalStepsTest, TheOtherStepsRunWithoutRaising) {
  for (TWmiStep step : {WMI_OSProduct, WMI_SystemEnclosure, WMI_Network, WMI_LogicalDisk,
                        WMI_Services, WMI_UserOnly}) {
    const TWmiStepRun run = lab_.Run(step, ".");
    EXPECT_EQ(run.Raised, "");
    ASSERT_FALSE(run.Lines.empty());
    EXPECT_EQ(run.Lines[0].level, 7) << run.Lines[0];
  }
  EXPECT_NE(lab_.Run(WMI_SystemEnclosure, ".").Rec.ChassisType, 0);
}

}  // namespace
}  // namespace quenlar
