/*
 * Checks that DescribeException formats an error as "ClassName : message". It uses the library's
 * own class name even when the error is caught as std::exception, and "Exception" for standard
 * library errors. It also checks that SetMessage changes both Describe and what().
 */
#include "util/exception.h"

#include <gtest/gtest.h>

#include "util/string_list.h"

namespace quenlar {
namespace {

TEST(DescribeExceptionTest, OwnErrorsReportTheirClassName) {
  EXPECT_EQ(DescribeException(Exception("plain")), "Exception : plain");
  EXPECT_EQ(DescribeException(EConvertError("bad date")), "EConvertError : bad date");
  EXPECT_EQ(DescribeException(EInOutError("disk")), "EInOutError : disk");
  EXPECT_EQ(DescribeException(EStringListError("dup")), "EStringListError : dup");
}

TEST(DescribeExceptionTest, StandardErrorsReportAsException) {
  EXPECT_EQ(DescribeException(std::runtime_error("boom")), "Exception : boom");
}

TEST(DescribeExceptionTest, SeenThroughABaseReference) {
  try {
    throw EConvertError("x");
  } catch (const std::exception& error) {
    // The dynamic type picks the name, not the static type of the reference.
    EXPECT_EQ(DescribeException(error), "EConvertError : x");
  }
}

TEST(DescribeExceptionTest, ContextAddedToTheMessage) {
  EInOutError error("disk full");
  error.SetMessage("Saving list: " + error.Message());
  EXPECT_EQ(error.Describe(), "EInOutError : Saving list: disk full");
  EXPECT_STREQ(error.what(), "Saving list: disk full");
}

}  // namespace
}  // namespace quenlar
