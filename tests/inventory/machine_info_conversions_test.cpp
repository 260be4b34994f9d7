/*
 * Table-driven checks of the inventory conversion helpers: MAC text to a 48-bit integer and back,
 * bytes to even megabytes, clock-speed rounding, virtual-model detection, operating-system naming
 * from version numbers, and UNC prefixing. Each test walks an array of input and expected pairs.
 * It streams the input into the failure message so a failing row names itself. kNoMACAddress is
 * the result for every malformed MAC text, and the round-trip test ties the parser and the
 * formatter together.
 */
#include "inventory/machine_info_conversions.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "inventory/machine_info.h"

namespace quenlar {
namespace {

TEST(MACStrToInt64Test, Conversions) {
  // Accepted text is exactly twelve hex digits in either letter case, with colons ignored wherever
  // they fall; a dash, a non-hex digit or a wrong digit count gives kNoMACAddress.
  const std::pair<const char*, std::int64_t> cases[] = {
      {"00:1A:2B:3C:4D:5E", 0x001A2B3C4D5E},
      {"00:1a:2b:3c:4d:5e", 0x001A2B3C4D5E},
      {"001A2B3C4D5E", 0x001A2B3C4D5E},
      {"AB:CD:EF:01:23:45", 0xABCDEF012345},
      {"0:01A:2B:3C4D:5E:", 0x001A2B3C4D5E},  // colons anywhere are ignored
      {"00:00:00:00:00:00", 0},
      {"00:1A:2B:3C:4D:5", kNoMACAddress},      // eleven digits
      {"00:1A:2B:3C:4D:5E:6F", kNoMACAddress},  // fourteen digits
      {"00-1A-2B-3C-4D-5E", kNoMACAddress},
      {"00:1A:2B:3C:4D:5G", kNoMACAddress},
      {"", kNoMACAddress},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(MACStrToInt64(text), value) << text;
  // The marker is all 48 bits set, which is why MACToStr prints it as FF:FF:FF:FF:FF:FF below.
  EXPECT_EQ(kNoMACAddress, 0xFFFFFFFFFFFF);
}

TEST(MACToStrTest, Conversions) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0x001A2B3C4D5E, "00:1A:2B:3C:4D:5E"},
      {0, "00:00:00:00:00:00"},
      {kNoMACAddress, "FF:FF:FF:FF:FF:FF"},
      {0xABCDEF012345, "AB:CD:EF:01:23:45"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(MACToStr(value), text) << text;
}

// Parsing then formatting upper-cases the digits and puts the colons back; malformed text comes
// back as the marker's text.
TEST(MACRoundTripTest, GivesTheTextInUpperCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"0a:1b:2c:3d:4e:5f", "0A:1B:2C:3D:4E:5F"},
      {"FE:DC:BA:98:76:54", "FE:DC:BA:98:76:54"},
      {"0a:1b:2c:3d:4e:5", "FF:FF:FF:FF:FF:FF"},  // eleven digits: no address
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(MACToStr(MACStrToInt64(text)), expected) << text;
  }
}

TEST(BytesToMBTest, EvenMegabytes) {
  // Every row fits x = bytes / 1048576 + 1 with its lowest bit then cleared: 3145728 gives 3 + 1 =
  // 4, 1073741824 gives 1025 and so 1024, and 0 gives 1 and so 0. At INT64_MAX the quotient is
  // 2^43 - 1, so x is 2^43 and the sum must not overflow.
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {0, 0},
      {1048575, 0},  // x = 1, made even
      {1048576, 2},
      {2097151, 2},
      {3145728, 4},
      {1073741824, 1024},
      {1073741823, 1024},
      {8589934592, 8192},
      {INT64_MAX, INT64_MAX / 1048576 + 1},  // no overflow at the top
  };
  for (const auto& [bytes, mb] : cases) EXPECT_EQ(BytesToMB(bytes), mb) << bytes;
}

// The results fall on values ending in 00, 25, 33, 50, 66 or 75 within each hundred; paired rows
// such as 2014 and 2015 pin where each step changes.
TEST(RoundClockSpeedTest, UsualFractions) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {2394, 2400}, {1866, 1866}, {3192, 3200}, {2000, 2000}, {2014, 2000}, {2015, 2025},
      {2027, 2025}, {2028, 2033}, {2039, 2033}, {2040, 2050}, {2057, 2050}, {2058, 2066},
      {2660, 2666},  // 60 lies nearer to 66 than to 50
      {2069, 2066}, {2070, 2075}, {2087, 2075}, {2088, 2100}, {99, 100},    {0, 0},
  };
  for (const auto& [value, rounded] : cases) EXPECT_EQ(RoundClockSpeed(value), rounded) << value;
}

// A model matches on "virtual" in any letter case or on "vmware"; a split word or empty text does
// not.
TEST(IsVirtualModelTest, Models) {
  const std::pair<const char*, bool> cases[] = {
      {"VMware Virtual Platform", true},
      {"vmware7,1", true},
      {"Virtual Machine", true},
      {"some virtual box", true},
      {"OptiPlex 755", false},
      {"Virtu al", false},
      {"", false},
  };
  for (const auto& [model, virtualModel] : cases) {
    EXPECT_EQ(IsVirtualModel(model), virtualModel) << model;
  }
}

TEST(OSNameFromVersionTest, FirstMatchingRowWins) {
  constexpr std::uint32_t kWorkstation = 0x1003;  // workstation, server service, no server bits
  struct Case {
    std::int32_t platform;
    std::int32_t major;
    std::int32_t minor;
    std::uint32_t bits;
    const char* expected;
  };
  // Platform 300 gives DOS even with version 5.1 and the NT server bit. Under platform 500 the
  // name depends on major, minor and server bits together, so 5.1 with only kServerNt matches no
  // row.
  const Case cases[] = {
      {300, 0, 0, 0, "DOS"},
      {300, 5, 1, server_type::kServerNt, "DOS"},
      {700, 0, 0, 0, "VMS"},
      {600, 0, 0, 0, "OSF"},
      {400, 4, 0, 0, "Win95"},
      {400, 4, 10, 0, "(kept)"},
      {500, 4, 0, server_type::kServerNt, "Windows NT4"},
      {500, 5, 0, 0, "Windows 2000"},
      {500, 5, 0, server_type::kServerNt, "Windows 2000"},
      {500, 5, 1, kWorkstation, "Windows XP"},
      {500, 5, 2, kWorkstation, "Windows XP"},
      {500, 5, 2, server_type::kServerNt | kWorkstation, "Windows Server 2003"},
      {500, 5, 2, server_type::kDomainController, "Windows Server 2003"},
      {500, 5, 2, server_type::kBackupDomainController, "Windows Server 2003"},
      {500, 5, 1, server_type::kServerNt, "(kept)"},
      {500, 6, 0, 0, "Windows Vista"},
      {500, 6, 0, server_type::kServerNt, "Windows Server 2008"},
      {500, 6, 1, server_type::kDomainController, "Windows Server 2008"},
      {500, 6, 1, 0, "Windows 7"},
      {500, 6, 2, 0, "(kept)"},
      {500, 6, 2, server_type::kServerNt, "(kept)"},
      {0, 5, 1, 0, "(kept)"},
  };
  for (const Case& c : cases) {
    // Seeding the name shows whether OSNameFromVersion wrote it: an expected "(kept)" means no row
    // matched and the text stayed.
    std::string name = "(kept)";
    OSNameFromVersion(c.platform, c.major, c.minor, c.bits, name);
    EXPECT_EQ(name, c.expected) << c.platform << " " << c.major << "." << c.minor << " bits "
                                << c.bits;
  }
}

// Two backslashes are added unless the name already starts with two; a single leading backslash is
// not recognised, and empty input yields the bare prefix.
TEST(AddUNCPrefixTest, Names) {
  const std::pair<const char*, const char*> cases[] = {
      {"PC-01", "\\\\PC-01"},
      {"\\\\PC-01", "\\\\PC-01"},
      {"\\PC-01", "\\\\\\PC-01"},  // one backslash is not the UNC form
      {"", "\\\\"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(AddUNCPrefix(name), expected) << name;
}

}  // namespace
}  // namespace quenlar
