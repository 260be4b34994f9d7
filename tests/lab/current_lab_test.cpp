#include "lab/current_lab.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "lab/lab_error.h"
#include "lab_fixture.h"
#include "scoped_env.h"

namespace quenlar {
namespace {

class CurrentLabTest : public testing::Test {
 protected:
  void SetUp() override { ResetCurrentLab(); }
  void TearDown() override { ResetCurrentLab(); }
};

TEST_F(CurrentLabTest, WithoutTheVariableThereIsNoLabHost) {
  TScopedEnv env(kLabDirVariable, "");
  EXPECT_TRUE(LabDirectory().empty());
  EXPECT_TRUE(CurrentLab()->Hosts().empty());
  EXPECT_EQ(FindLabHost("PC1"), nullptr);
}

TEST_F(CurrentLabTest, FindsHostsByNameWithOrWithoutUncPrefix) {
  TLabFixture fixture;
  TScopedEnv env(kLabDirVariable, fixture.Dir().string());
  auto host = FindLabHost("\\\\pc1");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->name, "PC1");
  EXPECT_EQ(FindLabHost("PC2")->name, "PC2");
  EXPECT_EQ(FindLabHostByAddress(0x7F010003)->name, "PC2");
  EXPECT_EQ(FindLabHost("PC3"), nullptr);
}

TEST_F(CurrentLabTest, KeepsOneLabForAllThreadsAndHostsOutliveAReset) {
  TLabFixture fixture;
  TScopedEnv env(kLabDirVariable, fixture.Dir().string());
  std::vector<const TLabHost*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = FindLabHost("PC1").get(); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const TLabHost* host : seen) EXPECT_EQ(host, seen[0]);
  ASSERT_NE(seen[0], nullptr);

  auto kept = FindLabHost("PC1");
  ResetCurrentLab();
  EXPECT_EQ(kept->name, "PC1");  // still alive: the host shares its lab's lifetime
}

TEST_F(CurrentLabTest, AFaultyLabRaisesOnEveryCallUntilReset) {
  TLabFixture fixture;
  fixture.Write("hosts/PC2.ini", FixtureHost2("10.0.0.1"));
  TScopedEnv env(kLabDirVariable, fixture.Dir().string());
  EXPECT_THROW(FindLabHost("PC1"), ELabError);
  fixture.Write("hosts/PC2.ini", FixtureHost2());
  EXPECT_THROW(FindLabHost("PC1"), ELabError);  // the error is kept, not re-read per call
  ResetCurrentLab();
  EXPECT_NE(FindLabHost("PC1"), nullptr);
}

TEST_F(CurrentLabTest, AnotherFolderInTheVariableLoadsThatLab) {
  TLabFixture first;
  TLabFixture second;
  second.Write("hosts/PC2.ini", FixtureHost2("127.1.0.77"));
  {
    TScopedEnv env(kLabDirVariable, first.Dir().string());
    EXPECT_EQ(FindLabHost("PC2")->address, 0x7F010003u);
  }
  TScopedEnv env(kLabDirVariable, second.Dir().string());
  EXPECT_EQ(FindLabHost("PC2")->address, 0x7F01004Du);
}

}  // namespace
}  // namespace quenlar
