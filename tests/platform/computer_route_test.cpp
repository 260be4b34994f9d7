#include "platform/routing/computer_route.h"

#include <gtest/gtest.h>

#include "platform/system/computer_name.h"

namespace quenlar {
namespace {

TEST(ComputerRouteTest, LocalNamesRouteToTheLocalBackend) {
  auto local = GetLocalComputerName();
  ASSERT_TRUE(local.has_value());
  for (const std::string& name :
       {std::string(), std::string("."), std::string("localhost"), std::string("  \\\\") + *local,
        "\\\\" + *local, std::string("127.0.0.1")}) {
    EXPECT_EQ(RouteComputer(name), TComputerRoute::Local) << name;
  }
}

TEST(ComputerRouteTest, OtherNamesAreUnreachableUntilTheyAreKnown) {
  EXPECT_EQ(RouteComputer("\\\\NO-SUCH-HOST-4711"), TComputerRoute::Unreachable);
  EXPECT_EQ(RouteComputer("NO-SUCH-HOST-4711"), TComputerRoute::Unreachable);
}

TEST(ComputerRouteTest, BareNamesLoseBackslashesAndBlanks) {
  EXPECT_EQ(BareComputerName(" \\\\PC01 "), "PC01");
  EXPECT_EQ(BareComputerName("PC01"), "PC01");
  EXPECT_EQ(BareComputerName("\\\\"), "");
}

TEST(ComputerRouteTest, ErrorTextsUseTheWindowsWording) {
  EXPECT_EQ(SystemErrorText(kErrorBadNetPath), "The network path was not found.");
  EXPECT_EQ(SystemErrorText(5), "Access is denied.");
}

}  // namespace
}  // namespace quenlar
