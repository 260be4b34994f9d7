// A lab network: the lab of one folder, loaded once and shared, and the lab installed from the
// process settings.
#include "lab/current_lab.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "lab/lab_backends.h"
#include "lab/lab_error.h"
#include "lab_fixture.h"
#include "scoped_context.h"

namespace quenlar {
namespace {

TEST(LabNetworkTest, AnEmptyFolderHasNoLabHost) {
  // An empty folder path yields a lab with no hosts, and lookups answer null or false rather than
  // throwing.
  TLabNetwork lab{std::filesystem::path()};
  EXPECT_TRUE(lab.Lab()->Hosts().empty());
  EXPECT_EQ(lab.FindHost("PC1"), nullptr);
  EXPECT_FALSE(lab.KnowsHost("PC1"));
}

TEST(LabNetworkTest, FindsHostsByNameWithOrWithoutUncPrefixAndByAddress) {
  TLabFixture fixture;
  TLabNetwork lab(fixture.Dir());
  // Lookups ignore letter case and a leading UNC prefix.
  auto host = lab.FindHost("\\\\pc1");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->name, "PC1");
  EXPECT_EQ(lab.FindHost("PC2")->name, "PC2");
  // Addresses are integers with the first octet in the highest byte: 0x7F010003 is 127.1.0.3.
  EXPECT_EQ(lab.FindHostByAddress(0x7F010003)->name, "PC2");
  EXPECT_EQ(lab.FindHost("PC3"), nullptr);
  // The roster of the lab route: names and dotted addresses, offline hosts included.
  EXPECT_TRUE(lab.KnowsHost("pc2"));
  EXPECT_TRUE(lab.KnowsHost("127.1.0.3"));
  EXPECT_TRUE(lab.KnowsAddress(0x7F010003));
  EXPECT_FALSE(lab.KnowsHost("PC3"));
  EXPECT_FALSE(lab.KnowsAddress(0x7F010009));
  // FindHost still finds offline hosts; only FindOnlineHost filters them out.
  EXPECT_EQ(lab.FindOnlineHost("PC2"), nullptr);  // offline
  EXPECT_NE(lab.FindOnlineHost("PC1"), nullptr);
}

TEST(LabNetworkTest, KeepsOneLabForAllThreadsAndHostsOutliveAReset) {
  TLabFixture fixture;
  TLabNetwork lab(fixture.Dir());
  std::vector<const TLabHost*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Eight threads looking up at once must all get the same host object, so the lab is loaded
    // once and shared.
    threads.emplace_back([&lab, &seen, i] { seen[i] = lab.FindHost("PC1").get(); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const TLabHost* host : seen) EXPECT_EQ(host, seen[0]);
  ASSERT_NE(seen[0], nullptr);

  // The shared pointer keeps the host after Reset; the next lookup loads the folder again and
  // returns a new object.
  auto kept = lab.FindHost("PC1");
  lab.Reset();
  EXPECT_EQ(kept->name, "PC1");  // still alive: the host shares its lab's lifetime
  EXPECT_NE(lab.FindHost("PC1").get(), kept.get());  // read again after the reset
}

TEST(LabNetworkTest, AFaultyLabRaisesOnEveryCallUntilReset) {
  TLabFixture fixture;
  fixture.Write("hosts/PC2.ini", FixtureHost2("10.0.0.1"));
  TLabNetwork lab(fixture.Dir());
  EXPECT_THROW(lab.FindHost("PC1"), ELabError);
  fixture.Write("hosts/PC2.ini", FixtureHost2());
  EXPECT_THROW(lab.FindHost("PC1"), ELabError);  // the error is kept, not re-read per call
  lab.Reset();
  // Only Reset drops the kept error; the next lookup reads the repaired file.
  EXPECT_NE(lab.FindHost("PC1"), nullptr);
}

TEST(InstalledLabTest, TheSettingsFolderIsTheInstalledLab) {
  TLabFixture first;
  TLabFixture second;
  second.Write("hosts/PC2.ini", FixtureHost2("127.1.0.77"));
  // The backend table is restored when the test ends, whatever the installs below change.
  TScopedBackends restore([](TBackendTable&) {});
  {
    TScopedSettings settings([&](TProcessSettings& s) { s.labDirectory = first.Dir(); });
    // With no folder given, the installed lab is the one named by the process settings.
    std::shared_ptr<TLabNetwork> lab = InstallLabBackends();
    EXPECT_EQ(lab->Directory(), first.Dir());
    EXPECT_EQ(InstalledLabNetwork(), lab);
    EXPECT_EQ(lab->FindHost("PC2")->address, 0x7F010003u);
  }
  std::shared_ptr<TLabNetwork> lab = InstallLabBackends(second.Dir());
  EXPECT_EQ(InstalledLabNetwork(), lab);
  EXPECT_EQ(CurrentLab()->FindHost("PC2")->address, 0x7F01004Du);
  RemoveLabBackends();
  // After removal nothing is installed, and CurrentLab falls back to an empty lab.
  EXPECT_EQ(InstalledLabNetwork(), nullptr);
  EXPECT_TRUE(CurrentLab()->Hosts().empty());
}

}  // namespace
}  // namespace quenlar
