/*
 * Checks how ConnectWmiServices connects and queries when the machine root points at a temporary
 * directory. Each test builds connection parameters with Params and calls ConnectWmiServices. It
 * then either inspects the returned services or uses ErrorCode to reduce a thrown EWbemError to
 * its code. The cases cover other computers, credentials on the local computer, namespace
 * spellings, class lookup, query syntax and the registry provider.
 */
#include "platform/wmi/wmi_services.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/system/computer_name.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

// Every test points the machine root at a temporary directory: the local provider must never
// read or write the real machine's state.
class WmiServicesTest : public ::testing::Test {
 protected:
  TTempDir root_;
  // Declared after root_, so the directory exists when the variable is set, and the variable is
  // restored before the directory is removed.
  TScopedEnv env_{"QUENLAR_MACHINE_ROOT", root_.Path().string()};
};

// Returns the code of an EWbemError thrown by call, or 0 if call returns normally; other
// exceptions propagate, so an unexpected success shows up as 0.
std::int32_t ErrorCode(const std::function<void()>& call) {
  try {
    call();
  } catch (const EWbemError& error) {
    return error.Code();
  }
  return 0;
}

// The namespace defaults to root\cimv2, and UserName and Password keep their default values.
TWmiConnectParams Params(std::string machine, std::string nameSpace = "root\\cimv2") {
  TWmiConnectParams params;
  params.MachineName = std::move(machine);
  params.NameSpace = std::move(nameSpace);
  return params;
}

TEST_F(WmiServicesTest, OtherComputersAreUnreachable) {
  // The bare host name and the form with a leading double backslash must fail in the same way.
  for (const char* machine : {"NO-SUCH-HOST-4711", "\\\\NO-SUCH-HOST-4711"}) {
    try {
      ConnectWmiServices(Params(machine));
      ADD_FAILURE() << "connected to " << machine;
    } catch (const EWbemError& error) {
      EXPECT_EQ(error.Code(), wbem::kRpcServerUnavailable) << machine;
      EXPECT_STREQ(error.what(), "The RPC server is unavailable.");
    }
  }
  // Credentials and namespace do not matter before the computer answers.
  TWmiConnectParams params = Params("NO-SUCH-HOST-4711", "root\\nothing");
  params.UserName = "admin";
  // The user name and the unknown namespace do not change the result: the unreachable host is
  // reported first.
  EXPECT_EQ(ErrorCode([&] { ConnectWmiServices(params); }), wbem::kRpcServerUnavailable);
}

TEST_F(WmiServicesTest, CredentialsOnTheLocalComputerAreRefused) {
  auto local = GetLocalComputerName();
  ASSERT_TRUE(local.has_value());
  // The empty name, "." and the double-backslash local name all count as the local computer.
  for (const std::string& machine : {std::string(), std::string("."), "\\\\" + *local}) {
    TWmiConnectParams withUser = Params(machine);
    withUser.UserName = "admin";
    // A user name alone is enough to be refused, and so is a password alone.
    EXPECT_EQ(ErrorCode([&] { ConnectWmiServices(withUser); }), 0x80041064) << machine;
    TWmiConnectParams withPassword = Params(machine);
    withPassword.Password = "secret";
    EXPECT_EQ(ErrorCode([&] { ConnectWmiServices(withPassword); }), 0x80041064) << machine;
  }
}

TEST_F(WmiServicesTest, LocalNamespacesAreKnownInAnySpelling) {
  for (const char* nameSpace :
       {"root\\cimv2", "ROOT\\CIMV2", "\\\\.\\root\\cimv2", "root/cimv2", "//./root/cimv2", "",
        "root\\default", "Root\\Default", "\\\\.\\root\\default"}) {
    EXPECT_NE(ConnectWmiServices(Params("", nameSpace)), nullptr) << nameSpace;
  }
}

TEST_F(WmiServicesTest, UnknownNamespaceIsRefused) {
  // Partial paths, a deeper path and other namespaces under root are rejected.
  for (const char* nameSpace :
       {"root\\nothing", "root", "cimv2", "root\\cimv2\\sub", "\\\\.\\root\\wmi"}) {
    EXPECT_EQ(ErrorCode([&] { ConnectWmiServices(Params(".", nameSpace)); }),
              wbem::kInvalidNamespace)
        << nameSpace;
  }
}

TEST_F(WmiServicesTest, UnknownClassIsRefused) {
  auto cimv2 = ConnectWmiServices(Params(""));
  EXPECT_EQ(ErrorCode([&] { cimv2->ExecQuery("SELECT * FROM Quenlar_NoSuchClass"); }),
            wbem::kInvalidClass);
  auto defaultNs = ConnectWmiServices(Params("", "root\\default"));
  // Win32_ComputerSystem resolves in root\cimv2 but not in root\default, so classes are looked up
  // per namespace.
  EXPECT_EQ(ErrorCode([&] { defaultNs->ExecQuery("SELECT * FROM Win32_ComputerSystem"); }),
            wbem::kInvalidClass);
}

TEST_F(WmiServicesTest, SyntaxErrorsComeBeforeTheClassIsLookedUp) {
  auto cimv2 = ConnectWmiServices(Params(""));
  // The trailing semicolon gives kInvalidQuery even though the class does not exist either.
  EXPECT_EQ(ErrorCode([&] { cimv2->ExecQuery("SELECT * FROM Quenlar_NoSuchClass;"); }),
            wbem::kInvalidQuery);
  auto defaultNs = ConnectWmiServices(Params("", "root\\default"));
  // The query has no FROM keyword.
  EXPECT_EQ(ErrorCode([&] { defaultNs->ExecQuery("SELECT * StdRegProv"); }), wbem::kInvalidQuery);
}

TEST_F(WmiServicesTest, StdRegProvHasNoInstances) {
  auto defaultNs = ConnectWmiServices(Params("", "root\\default"));
  // Matches the class name in lower case and succeeds with an empty result.
  EXPECT_TRUE(defaultNs->ExecQuery("SELECT * FROM stdregprov").empty());
}

TEST_F(WmiServicesTest, LocalQueriesRunOverTheLocalProvider) {
  auto cimv2 = ConnectWmiServices(Params("."));
  auto systems = cimv2->ExecQuery("SELECT Name FROM Win32_ComputerSystem");
  ASSERT_EQ(systems.size(), 1u);
  // Only the selected property is returned.
  ASSERT_EQ(systems[0].Properties.size(), 1u);
  EXPECT_EQ(systems[0].Properties[0].Name, "Name");
  // An unknown property counts as a query error, not a class error.
  EXPECT_EQ(ErrorCode([&] { cimv2->ExecQuery("SELECT Colour FROM Win32_ComputerSystem"); }),
            wbem::kInvalidQuery);
}

TEST_F(WmiServicesTest, BothLocalNamespacesGiveTheRegistryProvider) {
  for (const char* nameSpace : {"root\\cimv2", "root\\default"}) {
    auto services = ConnectWmiServices(Params("", nameSpace));
    // Each architecture, Default included, must yield a non-null provider in both namespaces.
    for (TRegProvArch arch : {TRegProvArch::Default, TRegProvArch::Bits32, TRegProvArch::Bits64}) {
      EXPECT_NE(services->RegistryProvider(arch), nullptr) << nameSpace;
    }
  }
}

}  // namespace
}  // namespace quenlar
