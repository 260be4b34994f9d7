// The layer over the platform's own connections: how refused connections reach the
// collection. No query runs, so the computer's state is never read.
#include <gtest/gtest.h>

#include "collect/wmi/wmi_connection.h"
#include "collect/wmi/wmi_exception.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

class WmiPlatformRouteTest : public ::testing::Test {
 protected:
  TTempDir root_;
  TScopedEnv env_{"QUENLAR_MACHINE_ROOT", root_.Path().string()};
};

std::string OpenError(TWmiConnection& connection) {
  try {
    connection.Open();
  } catch (const TWmiException& error) {
    return error.Describe();
  }
  return "no error";
}

TEST_F(WmiPlatformRouteTest, UnreachableComputerFailsWhenOpening) {
  TWmiConnection connection;
  connection.SetMachineName("\\\\QUENLAR-NO-SUCH-HOST");
  EXPECT_EQ(OpenError(connection), "TWmiException : 800706BA: The RPC server is unavailable.");
  EXPECT_FALSE(connection.Connected());
}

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

}  // namespace
}  // namespace quenlar
