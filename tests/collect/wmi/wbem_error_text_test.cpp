/*
 * Pins down the WMI error table and the text built from a code: which codes have a message, the
 * exact wording for sample codes, the prefix on the later codes, and how CheckWbem turns a failing
 * code into a TWmiException. WbemMessage looks a code up in the table and gives null when the
 * table has no entry. WbemErrorText puts the eight hex digits and a colon before either the
 * table's message, the system's message or an unknown-error line. The parameterised suite feeds
 * codes through Hr, so values with the high bit set reach the functions as the signed numbers they
 * take.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "collect/wmi/wbem_messages.h"
#include "collect/wmi/wmi_exception.h"

namespace quenlar {
namespace {

// Reinterprets the bits of an unsigned code as the signed 32-bit value the error functions take;
// 0x80041010 becomes a negative number with the same bits.
std::int32_t Hr(std::uint32_t code) {
  return static_cast<std::int32_t>(code);
}

// The scan covers 0x80040000 up to 0x80044FFF, so it also sees the gaps between the ranges and the
// two lone pairs at 0x80042001 and 0x80043001.
TEST(WbemMessageTable, HoldsExactlyTheDocumentedRanges) {
  std::size_t found = 0;
  for (std::uint32_t code = 0x80040000; code < 0x80045000; ++code) {
    // The range sizes add up to the expected total: 73 + 14 + 28 + 8 plus 4 single codes = 127.
    // Codes 0x8004104A to 0x8004104F, 0x8004105E and 0x8004107B to 0x8004107F fall in the gaps and
    // must have no message.
    const bool inRange =
        (code >= 0x80041001 && code <= 0x80041049) || (code >= 0x80041050 && code <= 0x8004105D) ||
        (code >= 0x8004105F && code <= 0x8004107A) || (code >= 0x80041080 && code <= 0x80041087) ||
        code == 0x80042001 || code == 0x80042002 || code == 0x80043001 || code == 0x80043002;
    const bool has = WbemMessage(code) != nullptr;
    EXPECT_EQ(has, inRange) << std::hex << code;
    if (has) ++found;
  }
  // The scan's count and the table's own count must both be 127, so the table cannot hold an extra
  // entry that the scan misses.
  EXPECT_EQ(found, 127u);
  EXPECT_EQ(WbemMessageCount(), 127u);
}

// One expected line per code: eight upper-case hex digits, a colon and a space, then the message.
struct TTextCase {
  std::uint32_t code;
  const char* text;
};

class WbemErrorTextTest : public ::testing::TestWithParam<TTextCase> {};

TEST_P(WbemErrorTextTest, ReadsCodeAndMessage) {
  EXPECT_EQ(WbemErrorText(Hr(GetParam().code)), GetParam().text);
}

// The cases sample both ends of each WMI range, reserved entries that end in a constant name
// instead of a sentence, system codes, and codes nobody knows.
INSTANTIATE_TEST_SUITE_P(
    Codes, WbemErrorTextTest,
    ::testing::Values(
        TTextCase{0x80041001, "80041001: The call failed."},
        TTextCase{0x80041002, "80041002: The object could not be found."},
        TTextCase{0x80041003,
                  "80041003: The current user does not have permission to perform the action."},
        TTextCase{0x80041009,
                  "80041009: The resource, typically a remote server, is not currently "
                  "available."},
        TTextCase{0x8004100E, "8004100E: The namespace specified could not be found."},
        TTextCase{0x80041010, "80041010: The specified class is not valid."},
        TTextCase{0x80041017, "80041017: The query was not syntactically valid."},
        TTextCase{0x80041021, "80041021: Reserved for future use: WBEM_E_INVALID_SYNTAX"},
        TTextCase{0x80041049,
                  "80041049: An attempt was made to change a key when instances or derived "
                  "classes are already using the key."},
        TTextCase{0x80041050,
                  "80041050: An attempt was made to change an index when instances or derived "
                  "classes are already using the index."},
        TTextCase{0x80041064,
                  "80041064: The user specified a username/password/authority on a local "
                  "connection. The user must use a blank username/password and rely on "
                  "default security."},
        TTextCase{0x80041066,
                  "80041066: An amended object was put without the "
                  "WBEM_FLAG_USE_AMENDED_QUALIFIERS flag being specified."},
        TTextCase{0x80041067,
                  "80041067: Windows XP: The client did not retrieve objects quickly enough "
                  "from an enumeration."},
        TTextCase{0x8004106D, "8004106D: Windows XP: Reserved for future use: WBEM_E_RESERVED_001"},
        TTextCase{0x8004107A,
                  "8004107A: Windows XP: WMI cannot execute the put operation because the "
                  "provider does not allow it."},
        TTextCase{0x80041087,
                  "80041087: Windows XP: The user attempted to set a computer name or domain "
                  "without an encrypted connection."},
        TTextCase{0x80042002, "80042002: Windows XP: A WITHIN clause was not used in this query."},
        TTextCase{0x80043002,
                  "80043002: Windows XP: Reserved for future use: WBEM_E_RESOURCE_CONTENTION"},
        // Outside WMI's table: the system's message.
        TTextCase{0x800706BA, "800706BA: The RPC server is unavailable."},
        TTextCase{0x80070005, "80070005: Access is denied."},
        TTextCase{0x800706BE, "800706BE: The remote procedure call failed."},
        TTextCase{0x80070035, "80070035: The network path was not found."},
        TTextCase{0x8007052E, "8007052E: Logon failure: unknown user name or bad password."},
        // Gaps between WMI's ranges and codes nobody knows.
        TTextCase{0x8004104A, "8004104A: Unknown error 0x8004104A"},
        TTextCase{0x8004105E, "8004105E: Unknown error 0x8004105E"},
        TTextCase{0x8004107B, "8004107B: Unknown error 0x8004107B"},
        TTextCase{0xDEADBEEF, "DEADBEEF: Unknown error 0xDEADBEEF"}));

// Every table entry from 0x80041067 upward carries the "Windows XP: " prefix, and no entry below
// it does; codes without a message are skipped.
TEST(WbemMessageTable, WindowsXpPrefixStartsAt0x80041067) {
  for (std::uint32_t code = 0x80041001; code <= 0x80043002; ++code) {
    const char* message = WbemMessage(code);
    if (!message) continue;
    const bool prefixed = std::string(message).rfind("Windows XP: ", 0) == 0;
    EXPECT_EQ(prefixed, code >= 0x80041067) << std::hex << code;
  }
}

// Reserved entries end in a constant name rather than a full stop, so they are the only ones
// allowed to miss the final period.
TEST(WbemMessageTable, EveryMessageIsASentence) {
  for (std::uint32_t code = 0x80041001; code <= 0x80043002; ++code) {
    const char* message = WbemMessage(code);
    if (!message) continue;
    const std::string text = message;
    const bool reserved = text.find("Reserved for future use: WBEM") != std::string::npos;
    EXPECT_TRUE(reserved || text.back() == '.') << std::hex << code << " " << text;
  }
}

// CheckWbem lets 0 and 1 pass and raises for the negative code. The error keeps the signed code,
// and Describe puts the class name and " : " before the same text that Message gives.
TEST(CheckWbem, RaisesForFailuresOnly) {
  EXPECT_NO_THROW(CheckWbem(0));
  EXPECT_NO_THROW(CheckWbem(1));  // S_FALSE is not a failure
  try {
    CheckWbem(Hr(0x80041010));
    FAIL() << "no exception";
  } catch (const TWmiException& error) {
    EXPECT_EQ(error.Code(), Hr(0x80041010));
    EXPECT_EQ(error.Message(), "80041010: The specified class is not valid.");
    EXPECT_EQ(error.Describe(), "TWmiException : 80041010: The specified class is not valid.");
  }
}

}  // namespace
}  // namespace quenlar
