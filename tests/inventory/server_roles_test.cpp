/*
 * Checks the mapping from a server's announced type bits to TServerRoles and to IsServerType, with
 * the bits written as literals. Each role is tested with its bit alone set and with every other
 * bit set. The server-OS and domain-controller flags are tested against the bits that drive them.
 */
#include "inventory/server_roles.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quenlar {
namespace {

// The bits as computers announce them, written out so a wrong constant fails here.
TEST(ServerRolesTest, EachBitSetsItsRole) {
  struct Case {
    std::uint32_t bits;
    // A pointer to a bool member lets one loop test any role through .*.
    bool TServerRoles::*role;
  };
  const Case cases[] = {
      {0x00000004, &TServerRoles::IsSQL},
      {0x00000008, &TServerRoles::IsPDC},
      {0x00000010, &TServerRoles::IsBDC},
      {0x00000020, &TServerRoles::IsTimeServer},
      {0x00000200, &TServerRoles::IsPrintServer},
      {0x00000400, &TServerRoles::IsDialinServer},
      {0x00010000, &TServerRoles::IsPotentialBrowser},
      {0x00020000, &TServerRoles::IsBackupBrowser},
      {0x00040000, &TServerRoles::IsMasterBrowser},
      {0x00080000, &TServerRoles::IsDomainMasterBrowser},
      {0x01000000, &TServerRoles::IsMSCSSevrer},
      {0x02000000, &TServerRoles::IsTerminalServer},
      {0x40000000, &TServerRoles::IsLocalBrowser},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ServerRolesFromType(c.bits).*c.role) << std::hex << c.bits;
    // The complement sets every other bit, so no other bit may turn this role on.
    EXPECT_FALSE(ServerRolesFromType(~c.bits).*c.role) << std::hex << c.bits;
  }
}

TEST(ServerRolesTest, ServerOsAndDomainController) {
  struct Case {
    std::uint32_t bits;
    bool serverOs;
    bool dc;
  };
  // 0xFFFF7FE7 is the complement of 0x8018, the Server_NT, backup and primary controller bits, so
  // with everything else set neither flag appears.
  const Case cases[] = {
      {0x00000000, false, false}, {0x00001003, false, false},  // workstation, server service, NT
      {0x00008000, true, false},                               // Server_NT
      {0x00000008, true, true},   {0x00000010, true, true},
      {0xFFFF7FE7, false, false},  // every bit but the three
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsServerType(c.bits), c.serverOs) << std::hex << c.bits;
    EXPECT_EQ(ServerRolesFromType(c.bits).IsServerOS, c.serverOs) << std::hex << c.bits;
    EXPECT_EQ(ServerRolesFromType(c.bits).IsDC, c.dc) << std::hex << c.bits;
  }
}

}  // namespace
}  // namespace quenlar
