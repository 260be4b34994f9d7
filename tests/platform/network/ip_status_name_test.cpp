/*
 * Checks IpStatusName against a table: each listed status gives its name, and values outside the
 * named codes give UNKNOWN_ERROR.
 */
#include "platform/network/ip_status_name.h"

#include <gtest/gtest.h>

namespace quenlar {
namespace {

TEST(IpStatusNameTest, NamesEveryCodeAndOnlyThose) {
  struct TCase {
    std::uint32_t status;
    const char* name;
  } cases[] = {{0, "SUCCESS"},
               {11000, "UNKNOWN_ERROR"},
               {11001, "BUF_TOO_SMALL"},
               {11004, "DEST_PROT_UNREACHABLE"},
               {11009, "PACKET_TOO_BIG"},
               {11010, "REQ_TIMED_OUT"},
               {11013, "TTL_EXPIRED_TRANSIT"},
               {11018, "BAD_DESTINATION"},
               {11019, "UNKNOWN_ERROR"},
               {1, "UNKNOWN_ERROR"},
               {0xFFFFFFFF, "UNKNOWN_ERROR"}};
  // 11019 is one past the last named code, and 1 lies between 0 and 11000; both must fall back.
  for (const TCase& c : cases) EXPECT_EQ(IpStatusName(c.status), c.name) << c.status;
}

}  // namespace
}  // namespace quenlar
