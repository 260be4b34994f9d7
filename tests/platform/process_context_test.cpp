// The process settings are read from the environment once, into the process context; tests set
// the context, never the real machine's.
#include "platform/system/process_context.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/machine_root.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

// The four variables as a test sets them; nothing: unset.
struct TEnvironment {
  // Read by position: ReadWith and the initializer lists below give machine root, lab directory,
  // name lookup and UNC root in that order. An empty optional means unset, while an empty string
  // still counts as set.
  std::optional<std::string> machineRoot, labDir, nameLookup, uncRoot;
};

TProcessSettings ReadWith(const TEnvironment& environment) {
  const std::pair<const char*, const std::optional<std::string>*> variables[] = {
      {kMachineRootVariable, &environment.machineRoot},
      {kLabDirVariable, &environment.labDir},
      {kNameLookupVariable, &environment.nameLookup},
      {kUncRootVariable, &environment.uncRoot}};
  // The TEnvVariable guards stay in `set` until ReadWith returns, so ReadProcessSettings runs
  // while every one of them still exists.
  std::vector<std::unique_ptr<TEnvVariable>> set;
  for (const auto& [name, value] : variables) {
    set.push_back(std::make_unique<TEnvVariable>(name, ""));
    // A held empty string is passed to setenv, and the `empty` case below relies on that.
    if (*value) {
      setenv(name, (*value)->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  return ReadProcessSettings();
}

TEST(ProcessSettingsTest, EachVariableAndItsDefault) {
  TProcessSettings set = ReadWith({"/srv/root", "/srv/lab", "LaB", "/srv/mounts"});
  EXPECT_EQ(set.machineRoot, "/srv/root");
  EXPECT_EQ(set.labDirectory, "/srv/lab");
  EXPECT_EQ(set.nameLookup, TNameLookup::Inside);
  EXPECT_EQ(set.uncRoot, "/srv/mounts");

  TProcessSettings unset = ReadWith({});
  // Checked after reading but before the default is compared, so ASSERT ends the test for any
  // other user.
  ASSERT_EQ(geteuid(), 0u) << "the default machine root below is root's";
  EXPECT_EQ(unset.machineRoot, "/var/lib/quenlar");
  EXPECT_TRUE(unset.labDirectory.empty());
  EXPECT_EQ(unset.nameLookup, TNameLookup::System);
  EXPECT_EQ(unset.uncRoot, "/mnt/quenlar");

  TProcessSettings empty = ReadWith({"", "", "", ""});
  EXPECT_EQ(empty.machineRoot, "/var/lib/quenlar");
  EXPECT_TRUE(empty.labDirectory.empty());
  EXPECT_EQ(empty.uncRoot, "/mnt/quenlar");

  // Fields left out of a designated initializer stay empty optionals. The test expects "LaB" to
  // pick Inside, but "labs" and "system" to fall back to System.
  EXPECT_EQ(ReadWith({.nameLookup = "system"}).nameLookup, TNameLookup::System);
  EXPECT_EQ(ReadWith({.nameLookup = "labs"}).nameLookup, TNameLookup::System);
}

// Under tests the root is a fresh directory directly inside the temporary directory, and it is
// also put in the environment.
TEST(ProcessContextTest, TestsRunOnATemporaryMachineRoot) {
  const std::filesystem::path root = MachineRoot();
  EXPECT_NE(root, "/var/lib/quenlar");
  EXPECT_EQ(root.parent_path(), std::filesystem::temp_directory_path());
  EXPECT_TRUE(std::filesystem::is_directory(root));
  // Programs a test starts inherit the same root.
  ASSERT_NE(std::getenv(kMachineRootVariable), nullptr);
  EXPECT_EQ(root, std::getenv(kMachineRootVariable));
}

TEST(ProcessContextTest, TheEnvironmentIsReadOnce) {
  const std::filesystem::path before = MachineRoot();
  TTempDir other;
  {
    // TEnvVariable only changes the variable. TScopedEnv, in the next block, makes MachineRoot
    // answer with the new path while it lives and with the old one after it ends.
    TEnvVariable changed(kMachineRootVariable, other.Path().string());
    EXPECT_EQ(MachineRoot(), before);  // a running process keeps what it started with
  }
  {
    TScopedEnv rereading(kMachineRootVariable, other.Path().string());
    EXPECT_EQ(MachineRoot(), other.Path());
  }
  EXPECT_EQ(MachineRoot(), before);
}

TEST(ProcessContextTest, ScopesPutTheReplacedContextBack) {
  const auto before = ProcessContext();
  {
    TScopedSettings unc([](TProcessSettings& settings) { settings.uncRoot = "/srv/a"; });
    EXPECT_EQ(ProcessContext()->settings.uncRoot, "/srv/a");
    EXPECT_EQ(ProcessContext()->settings.machineRoot, before->settings.machineRoot);
    {
      // The inner scope replaces only the backend table, so the outer scope's settings stay. Each
      // scope, on leaving, puts back what it replaced.
      TScopedBackends noOther([](TBackendTable& table) { table.other = table.local; });
      EXPECT_EQ(CurrentBackends()->other.registry, CurrentBackends()->local.registry);
      EXPECT_EQ(ProcessContext()->settings.uncRoot, "/srv/a");
    }
    EXPECT_NE(CurrentBackends()->other.registry, CurrentBackends()->local.registry);
  }
  EXPECT_EQ(ProcessContext()->settings.uncRoot, before->settings.uncRoot);
  EXPECT_EQ(CurrentBackends(), before->backends);
}

}  // namespace
}  // namespace quenlar
