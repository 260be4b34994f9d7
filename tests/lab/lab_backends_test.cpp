// Names of lab hosts reach the lab through the platform's routing: the registry and WMI of a lab
// host answer from its facts, with its faults applied.
#include "lab/lab_backends.h"

#include <gtest/gtest.h>

#include <fstream>

#include "lab/current_lab.h"
#include "platform/registry/registry.h"
#include "platform/routing/computer_route.h"
#include "platform/wmi/wmi_services.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

// The HKLM root in the form the WMI registry provider takes it.
constexpr std::uint32_t kHklm = 0x80000002;
const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const char* kServer2003 = "Microsoft(R) Windows(R) Server 2003, Standard Edition";

// A copy of the demo lab in which one host refuses WMI and another denies its registry.
class LabBackendsTest : public ::testing::Test {
 protected:
  TTempDir root_;
  TTempDir lab_;
  // Members initialise in declaration order, so the folders exist before the variables point at
  // them, and the variables are restored before the folders are removed.
  TScopedEnv machine_{"QUENLAR_MACHINE_ROOT", root_.Path().string()};
  TScopedEnv labDir_{"QUENLAR_LAB_DIR", lab_.Path().string()};

  // The demo lab is copied so faults can be appended without touching the committed files.
  // ResetCurrentLab drops any lab a previous test loaded, so the copy is read fresh.
  void SetUp() override {
    std::filesystem::copy(QUENLAR_DEMO_LAB_DIR, lab_.Path(),
                          std::filesystem::copy_options::recursive);
    ResetCurrentLab();
    InstallLabBackends();
  }
  // Removal and reset keep the next test from seeing this lab.
  void TearDown() override {
    RemoveLabBackends();
    ResetCurrentLab();
  }

  // Appends a [Faults] section to the host's file; it takes effect only if written before the lab
  // is loaded, which LabFaultsTest ensures.
  void AddFaults(const std::string& host, const std::string& faults) {
    if (faults.empty()) return;
    std::ofstream out(lab_.Path() / "hosts" / (host + ".ini"), std::ios::app);
    out << "\n[Faults]\n" << faults;
  }
};

// Routing ignores case and a UNC prefix; once the backends are removed, even lab names route
// elsewhere.
TEST_F(LabBackendsTest, LabHostsRouteToTheLab) {
  EXPECT_EQ(RouteComputer("\\\\DEM-DC01"), TComputerRoute::Lab);
  EXPECT_EQ(RouteComputer("dem-dc01"), TComputerRoute::Lab);
  EXPECT_EQ(RouteComputer("NO-SUCH-HOST"), TComputerRoute::Other);
  RemoveLabBackends();
  EXPECT_EQ(RouteComputer("DEM-DC01"), TComputerRoute::Other);
}

TEST_F(LabBackendsTest, TheRemoteRegistryAnswersFromTheFactsAndStaysReadOnly) {
  TRegistry registry(TRootKey::LocalMachine);
  ASSERT_TRUE(registry.RegistryConnect("\\\\DEM-DC01"));
  ASSERT_TRUE(registry.OpenKeyReadOnly(kCurrentVersion));
  EXPECT_EQ(registry.ReadString("ProductName"), kServer2003);
  registry.CloseKey();
  // Opening for writing succeeds, but the lab registry refuses the write with ERegistryException.
  ASSERT_TRUE(registry.OpenKey(kCurrentVersion, false));
  EXPECT_THROW(registry.WriteString("ProductName", "changed"), ERegistryException);
}

TEST_F(LabBackendsTest, OfflineAndUnknownHostsAreUnreachable) {
  // BRA-WS0003 is an offline demo host; it must fail with the same codes as a name the lab does
  // not know.
  for (const char* name : {"\\\\BRA-WS0003", "\\\\NO-SUCH-HOST"}) {
    TRegistry registry(TRootKey::LocalMachine);
    EXPECT_FALSE(registry.RegistryConnect(name)) << name;
    EXPECT_EQ(registry.LastError(), 53) << name;
    TWmiConnectParams params;
    params.MachineName = name;
    try {
      ConnectWmiServices(params);
      ADD_FAILURE() << "no error for " << name;
    } catch (const EWbemError& error) {
      EXPECT_EQ(error.Code(), wbem::kRpcServerUnavailable) << name;
    }
  }
}

TEST_F(LabBackendsTest, WmiQueriesAndTheRegistryProviderAnswerFromTheFacts) {
  TWmiConnectParams params;
  params.MachineName = "\\\\DEM-DC01";
  auto services = ConnectWmiServices(params);
  auto os = services->ExecQuery("SELECT * FROM Win32_OperatingSystem");
  ASSERT_EQ(os.size(), 1u);
  ASSERT_NE(os[0].Find("Caption"), nullptr);
  EXPECT_EQ(os[0].Find("Caption")->Value.Text, kServer2003);
  // An unknown class throws rather than returning no rows.
  EXPECT_THROW(services->ExecQuery("SELECT * FROM Win32_NoSuchClass"), EWbemError);
  auto registry = services->RegistryProvider(TRegProvArch::Default);
  auto product = registry->GetStringValue(kHklm, kCurrentVersion, "ProductName");
  EXPECT_EQ(product.ReturnValue, 0u);
  EXPECT_EQ(product.Text, kServer2003);
}

class LabFaultsTest : public LabBackendsTest {
 protected:
  // Same as the base SetUp, but the faults are written between the copy and the load so the loaded
  // lab sees them.
  void SetUp() override {
    std::filesystem::copy(QUENLAR_DEMO_LAB_DIR, lab_.Path(),
                          std::filesystem::copy_options::recursive);
    AddFaults("DEM-DC01", "wmi_error = 0x80070005\nregistry_denied = yes\n");
    ResetCurrentLab();
    InstallLabBackends();
  }
};

TEST_F(LabFaultsTest, AHostsFaultsRefuseItsWmiAndRegistry) {
  TWmiConnectParams params;
  params.MachineName = "DEM-DC01";
  try {
    ConnectWmiServices(params);
    FAIL() << "no error";
  } catch (const EWbemError& error) {
    // The WMI error is exactly the code written in the fault.
    EXPECT_EQ(static_cast<std::uint32_t>(error.Code()), 0x80070005u);
  }
  TRegistry registry(TRootKey::LocalMachine);
  EXPECT_FALSE(registry.RegistryConnect("\\\\DEM-DC01"));
  EXPECT_EQ(registry.LastError(), 5);
}

}  // namespace
}  // namespace quenlar
