// The directory service's result codes as discovery words them.
#include "discovery/ads_error_text.h"

#include <gtest/gtest.h>

namespace quenlar {
namespace {

// Each text is the code as eight upper-case hex digits, a colon, then the wording. Codes
// 0x00005011 to 0x00005013 and 0x80005000 to 0x80005014 use the service's fixed wording.
// 0x00005014 is outside these and falls through to "Unknown error 20500", and 0x5014 is 20500.
// Both the bare 53 and 0x80070035 get the same wording.
TEST(AdsErrorTextTest, NamesEachCodeInItsOwnWords) {
  struct TCase {
    std::uint32_t code;
    const char* text;
  };
  const TCase cases[] = {
      // The directory service's own codes, first, middle and last rows.
      {0x00005011, "00005011: One or more errors occurred"},
      {0x00005012, "00005012: No more rows to be obatained by the search result."},
      {0x00005013, "00005013: No more columns to be obatained for the current row."},
      {0x80005000, "80005000: An invalid Active Directory pathname was passed"},
      {0x8000500A, "8000500A: The specified Active Directory object has not been modified"},
      {0x8000500C,
       "8000500C: The Active Directory datatype cannot be converted to/from a native DS "
       "datatype"},
      {0x8000500D, "8000500D: The Active Directory property cannot be found in the cache."},
      {0x80005010, "80005010: The specified column in the Active Directory was not set."},
      {0x80005014, "80005014: The search filter specified is invalid"},
      // Any other code is worded by the system.
      {0x8007054B,
       "8007054B: The specified domain either does not exist or could not be contacted."},
      {0x80070035, "80070035: The network path was not found."},
      {0x80004005, "80004005: Unspecified error"},
      {53, "00000035: The network path was not found."},
      {0x00005014, "00005014: Unknown error 20500."},
  };
  for (const TCase& c : cases) {
    // The trace prints the code in decimal, so a failure for 0x80005000 shows 2147504128.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(AdsErrorText(c.code), c.text);
  }
}

}  // namespace
}  // namespace quenlar
