// Which route a computer name or address takes through the backend table.
#include "platform/routing/computer_route.h"

#include <gtest/gtest.h>

#include "lab_route_doubles.h"
#include "platform/routing/backend_table.h"
#include "platform/system/computer_name.h"

namespace quenlar {
namespace {

// Empty names, ".", localhost, this computer's name with or without backslashes and leading
// blanks, and the loopback address all stay local, even when the lab roster lists them.
TEST(ComputerRouteTest, LocalNamesRouteToTheLocalBackend) {
  auto local = GetLocalComputerName();
  ASSERT_TRUE(local.has_value());
  // A lab that claims this computer's names still does not take them.
  TScopedLabRoute lab(FakeRoster({".", "localhost", *local, "127.0.0.1"}), [](TRouteBackends&) {});
  for (const std::string& name :
       {std::string(), std::string("."), std::string("localhost"), std::string("  \\\\") + *local,
        "\\\\" + *local, std::string("127.0.0.1")}) {
    EXPECT_EQ(RouteComputer(name), TComputerRoute::Local) << name;
  }
}

// Before a lab is in scope, unknown names take the other route. Once the roster holds a name, it
// matches regardless of case, backslashes and surrounding blanks, while names not on the roster
// stay other.
TEST(ComputerRouteTest, OtherNamesTakeTheOtherRouteUntilTheLabKnowsThem) {
  EXPECT_EQ(RouteComputer("\\\\NO-SUCH-HOST-4711"), TComputerRoute::Other);
  EXPECT_EQ(RouteComputer("NO-SUCH-HOST-4711"), TComputerRoute::Other);
  TScopedLabRoute lab(FakeRoster({"no-such-host-4711"}), [](TRouteBackends&) {});
  EXPECT_EQ(RouteComputer(" \\\\NO-SUCH-HOST-4711 "), TComputerRoute::Lab);
  EXPECT_EQ(RouteComputer("PC2"), TComputerRoute::Other);
}

// RouteAddress reads labHosts from the table it is called on, so a plain copy of the default table
// is enough and no scoped route is needed.
TEST(ComputerRouteTest, AddressesOfLabHostsTakeTheLabRoute) {
  TBackendTable table = DefaultBackendTable();
  EXPECT_EQ(table.RouteAddress(0x7F010002), TComputerRoute::Other);
  table.labHosts = FakeRoster({}, {0x7F010002});
  EXPECT_EQ(table.RouteAddress(0x7F010002), TComputerRoute::Lab);
  EXPECT_EQ(table.RouteAddress(0x7F000001), TComputerRoute::Other);
}

// For and ForComputer return references into the same table, and the local and other routes hold
// different registry backends.
TEST(ComputerRouteTest, EachRouteHasItsOwnBackends) {
  TBackendTable table = DefaultBackendTable();
  EXPECT_EQ(&table.For(TComputerRoute::Local), &table.local);
  EXPECT_EQ(&table.For(TComputerRoute::Lab), &table.lab);
  EXPECT_EQ(&table.For(TComputerRoute::Other), &table.other);
  EXPECT_NE(table.local.registry, table.other.registry);
  EXPECT_EQ(&table.ForComputer("localhost"), &table.local);
  EXPECT_EQ(&table.ForComputer("\\\\NO-SUCH-HOST-4711"), &table.other);
}

// Input made only of backslashes strips to an empty name.
TEST(ComputerRouteTest, BareNamesLoseBackslashesAndBlanks) {
  EXPECT_EQ(BareComputerName(" \\\\PC01 "), "PC01");
  EXPECT_EQ(BareComputerName("PC01"), "PC01");
  EXPECT_EQ(BareComputerName("\\\\"), "");
}

}  // namespace
}  // namespace quenlar
