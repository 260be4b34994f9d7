// The one table of Windows error texts: system error codes as the stand-ins report them, and the
// same codes as HRESULTs for the WMI client layer.
#include "platform/system/system_error_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quenlar {
namespace {

TEST(SystemErrorTextTest, CodesUseTheWindowsWording) {
  const std::pair<int, std::string> cases[] = {
      {0, "The operation completed successfully."},
      {5, "Access is denied."},
      {53, "The network path was not found."},
      {1060, "The specified service does not exist as an installed service."},
      {1722, "The RPC server is unavailable."},
      {6118, "The list of servers for this workgroup is not currently available"},
      {4711, "Unknown error 4711."},
      {-1, "Unknown error -1."},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(SystemErrorText(code), text) << code;
}

TEST(SystemErrorTextTest, ResultsOfTheWin32FacilityShareTheCodesTexts) {
  for (std::uint32_t code : {2u, 5u, 53u, 1722u, 1326u}) {
    ASSERT_NE(Win32ErrorMessage(code), nullptr) << code;
    EXPECT_STREQ(SystemResultMessage(0x80070000u | code), Win32ErrorMessage(code)) << code;
  }
}

TEST(SystemErrorTextTest, ComResultsHaveTheirOwnTexts) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0x00000000, "The operation completed successfully."},
      {0x00000001, "Incorrect function."},
      {0x80004005, "Unspecified error"},
      {0x800401F0, "CoInitialize has not been called."},
      {0x800706BA, "The RPC server is unavailable."},
  };
  for (const auto& [code, text] : cases) EXPECT_STREQ(SystemResultMessage(code), text) << code;
  // Unknown codes, and Win32 codes outside the facility, have none.
  for (std::uint32_t code : {0x80041001u, 0x80070FFFu, 0x00000035u, 0xDEADBEEFu}) {
    EXPECT_EQ(SystemResultMessage(code), nullptr) << code;
  }
  EXPECT_EQ(Win32ErrorMessage(4711), nullptr);
}

}  // namespace
}  // namespace quenlar
