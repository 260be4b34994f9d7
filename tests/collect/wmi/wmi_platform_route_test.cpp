// The layer over the platform's own connections: how refused connections reach the collection,
// from this computer and from lab hosts. Only a lab host is queried, never this computer.
#include <gtest/gtest.h>

#include "../../lab/lab_fixture.h"
#include "../../lab/scoped_lab.h"
#include "collect/wmi/wmi_connection.h"
#include "collect/wmi/wmi_exception.h"
#include "collect/wmi/wmi_query.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

// Points QUENLAR_MACHINE_ROOT at a fresh temporary directory for each test. root_ is declared
// first, so the directory exists before the variable names it and is removed only after the
// variable is restored.
class WmiPlatformRouteTest : public ::testing::Test {
 protected:
  TTempDir root_;
  TScopedEnv env_{"QUENLAR_MACHINE_ROOT", root_.Path().string()};
};

// Returns Describe() of the raised error, or "no error". Each test then compares one string, and
// an Open that succeeds shows up as a readable mismatch.
std::string OpenError(TWmiConnection& connection) {
  try {
    connection.Open();
  } catch (const TWmiException& error) {
    return error.Describe();
  }
  return "no error";
}

// The unreachable host already fails in Open, with the RPC-unavailable code, and the connection
// stays closed.
TEST_F(WmiPlatformRouteTest, UnreachableComputerFailsWhenOpening) {
  TWmiConnection connection;
  connection.SetMachineName("\\\\QUENLAR-NO-SUCH-HOST");
  EXPECT_EQ(OpenError(connection), "TWmiException : 800706BA: The RPC server is unavailable.");
  EXPECT_FALSE(connection.Connected());
}

// Only a user name is set and the machine name stays empty, yet that alone makes the local
// connection fail with 80041064.
TEST_F(WmiPlatformRouteTest, CredentialsOnTheLocalComputerAreRefused) {
  TWmiConnection connection;
  connection.GetCredentials().SetUserName("admin");
  EXPECT_EQ(OpenError(connection),
            "TWmiException : 80041064: The user specified a username/password/authority on a "
            "local connection. The user must use a blank username/password and rely on default "
            "security.");
}

TEST_F(WmiPlatformRouteTest, LocalComputerConnects) {
  TWmiConnection connection;
  connection.SetMachineName("localhost");
  connection.Open();
  EXPECT_TRUE(connection.Connected());
}

// The members are declared in the order they depend on each other: the machine root, then the lab
// files, then the scoped lab over them. Destruction runs in reverse.
class WmiLabRouteTest : public ::testing::Test {
 protected:
  void Refuse(const std::string& code) {
    // Rewrites PC1's host file as the fixture host plus a Faults section whose wmi_error is the
    // given code.
    lab_.Write("hosts/PC1.ini", std::string(kFixtureHost1) + "\n[Faults]\nwmi_error = " + code);
  }

  TTempDir root_;
  TScopedEnv machineRoot_{"QUENLAR_MACHINE_ROOT", root_.Path().string()};
  TLabFixture lab_;
  TScopedLab scoped_{lab_.Dir()};
};

// Opens a fresh connection to the named computer and reports the error it raises.
std::string OpenError(const std::string& computer) {
  TWmiConnection connection;
  connection.SetMachineName(computer);
  return OpenError(connection);
}

TEST_F(WmiLabRouteTest, ARefusingHostRaisesItsConfiguredCodeWithItsText) {
  struct TCase {
    const char* code;
    const char* described;
  } cases[] = {
      {"0x80041003",
       "TWmiException : 80041003: The current user does not have permission to perform the "
       "action."},
      // Not a WMI constant: the system's message for the code.
      {"0x80070005", "TWmiException : 80070005: Access is denied."},
  };
  for (const TCase& c : cases) {
    Refuse(c.code);
    // Both cases rewrite the same host, so the lab network is reset before each open.
    scoped_.Network()->Reset();
    EXPECT_EQ(OpenError("\\\\PC1"), c.described) << c.code;
  }
}

TEST_F(WmiLabRouteTest, OfflineAndUnknownHostsAreUnreachable) {
  const std::string unreachable = "TWmiException : 800706BA: The RPC server is unavailable.";
  // An offline lab host and a name the lab does not know give the same RPC-unavailable error.
  EXPECT_EQ(OpenError("\\\\PC2"), unreachable);
  EXPECT_EQ(OpenError("\\\\NOT-IN-THE-LAB"), unreachable);
}

TEST_F(WmiLabRouteTest, AnAnsweringHostDeliversItsRows) {
  TWmiConnection connection;
  connection.SetMachineName("\\\\PC1");
  connection.Open();
  TWmiQuery query;
  query.SetConnection(&connection);
  query.SetWQL("SELECT TotalPhysicalMemory FROM Win32_ComputerSystem");
  query.Open();
  ASSERT_FALSE(query.Eof());
  // 2048 MiB are 2147483648 bytes, compared as decimal text.
  EXPECT_EQ(query.FieldByName("TotalPhysicalMemory").AsString(),
            std::to_string(2048ull * 1024 * 1024));
}

}  // namespace
}  // namespace quenlar
