// The wording of the network-management codes.
#include <gtest/gtest.h>

#include <string>

#include "collect/steps/net_error_text.h"
#include "util/exception.h"

namespace quenlar {
namespace {

struct TNetErrorCase {
  int code;
  const char* text;
};

// Each table code maps to one fixed sentence; 57 and 58 share the same wording.
const TNetErrorCase kNetErrorCases[] = {
    {0, "No error."},
    {5, "Access is denied."},
    {50, "The network request is not supported."},
    {51, "The remote computer is not available."},
    {52, "A duplicate name exists on the network."},
    {53, "The network path was not found."},
    {55, "The specified network resource or device is no longer available."},
    {56, "The network BIOS command limit has been reached."},
    {57, "A network adapter hardware error occurred."},
    {58, "A network adapter hardware error occurred."},
    {59, "An unexpected network error occurred."},
    {60, "The remote adapter is not compatible."},
    {124, "The system call level is not correct."},
    {234, "More data is available."},
    {240, "The session was cancelled."},
};

class NetErrorTextTest : public ::testing::TestWithParam<TNetErrorCase> {};

TEST_P(NetErrorTextTest, NamesTheCode) {
  EXPECT_EQ(NetErrorText(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Codes, NetErrorTextTest, ::testing::ValuesIn(kNetErrorCases),
                         [](const auto& param) {
                           return "Code" + std::to_string(param.param.code);
                         });

// A code the table lacks raises an Exception whose text is "ERROR: " and the number. That includes
// 54, which lies between table entries, and negative codes.
TEST(NetErrorText, RaisesForACodeOutsideTheTable) {
  for (int code : {1, 54, 2138, -1}) {
    try {
      NetErrorText(code);
      ADD_FAILURE() << code << " has a text";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Describe(), "Exception : ERROR: " + std::to_string(code));
    }
  }
}

}  // namespace
}  // namespace quenlar
