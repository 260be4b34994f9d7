// Writers in several processes at once: every change must survive and the file must stay whole.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/registry/hive_format.h"
#include "platform/registry/hive_key.h"
#include "platform/registry/registry.h"
#include "registry_fixture.h"

namespace quenlar {
namespace {

class RegistryConcurrencyTest : public RegistryFixture {};

constexpr int kChildren = 4;
constexpr int kValuesEach = 40;

// The child's work; its exit code reports failure to the parent.
int WriteValues(int child) {
  try {
    TRegistry reg(TRootKey::LocalMachine);
    if (!reg.OpenKey("Software\\Shared", true)) return 2;
    for (int i = 0; i < kValuesEach; ++i) {
      std::string name = "child" + std::to_string(child) + "_" + std::to_string(i);
      reg.WriteString(name, std::string(static_cast<std::size_t>(i % 7) * 50, 'x'));
      // A read between writes fills this process's cache, which later writes must not trust.
      if (reg.ReadString(name).size() != static_cast<std::size_t>(i % 7) * 50) return 3;
    }
    // Keys created and removed by other processes in between must not disturb the values.
    if (!reg.CreateKey("\\Software\\Scratch" + std::to_string(child))) return 4;
    if (!reg.DeleteKey("\\Software\\Scratch" + std::to_string(child))) return 5;
    return 0;
  } catch (...) {
    return 1;
  }
}

TEST_F(RegistryConcurrencyTest, ParallelWritersLoseNothing) {
  std::vector<pid_t> children;
  for (int child = 0; child < kChildren; ++child) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(WriteValues(child));
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "child " << pid;
  }

  THiveKey hive;
  BuildHive(ParseRegText(ReadFile(MachineHivePath()), "hive"), "HKEY_LOCAL_MACHINE", "hive", hive);
  const THiveKey* shared = hive.Find({"Software", "Shared"});
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->Values().size(), static_cast<std::size_t>(kChildren * kValuesEach));
  for (int child = 0; child < kChildren; ++child) {
    for (int i = 0; i < kValuesEach; ++i) {
      std::string name = "child" + std::to_string(child) + "_" + std::to_string(i);
      const TRegValue* value = shared->Value(name);
      ASSERT_NE(value, nullptr) << name;
      EXPECT_EQ(value->data.size(), static_cast<std::size_t>(i % 7) * 50 + 1) << name;
    }
  }
  EXPECT_EQ(hive.Find({"Software"})->ChildNames(), std::vector<std::string>{"Shared"});
}

}  // namespace
}  // namespace quenlar
