/*
 * Turns a directory service result code into "XXXXXXXX: message". The code is looked up in the
 * service's own table first. A code not found there goes to the system's result message, and
 * failing that to the system error text for the same number. The hexadecimal prefix is built
 * before any lookup.
 */
#include "discovery/ads_error_text.h"

#include <cstdio>

#include "platform/system/system_error_text.h"

namespace quenlar {

namespace {

// One table row: a result code and the service's wording for it.
struct TAdsMessage {
  std::uint32_t code;
  const char* text;
};

// The directory service's own codes; the spelling of the messages is the service's.
constexpr TAdsMessage kAdsMessages[] = {
    {0x00005011, "One or more errors occurred"},
    {0x00005012, "No more rows to be obatained by the search result."},
    {0x00005013, "No more columns to be obatained for the current row."},
    {0x80005000, "An invalid Active Directory pathname was passed"},
    {0x80005001, "An unknown Active Directory domain object was requested"},
    {0x80005002, "An unknown Active Directory user object was requested"},
    {0x80005003, "An unknown Active Directory computer object was requested"},
    {0x80005004, "An unknown Active Directory object was requested"},
    {0x80005005, "The specified Active Directory property was not set"},
    {0x80005006, "The specified Active Directory property is not supported"},
    {0x80005007, "The specified Active Directory property is invalid"},
    {0x80005008, "One or more input parameters are invalid"},
    {0x80005009, "The specified Active Directory object is not bound to a remote resource"},
    {0x8000500A, "The specified Active Directory object has not been modified"},
    {0x8000500B, "The specified Active Directory object has been modified"},
    {0x8000500C, "The Active Directory datatype cannot be converted to/from a native DS datatype"},
    {0x8000500D, "The Active Directory property cannot be found in the cache."},
    {0x8000500E, "The Active Directory object exists."},
    {0x8000500F, "The attempted action violates the DS schema rules"},
    {0x80005010, "The specified column in the Active Directory was not set."},
    {0x80005014, "The search filter specified is invalid"},
};

// Asks for the system's message for a result code; when there is none, the code is passed on as a
// plain error number.
std::string SystemMessage(std::uint32_t code) {
  if (const char* text = SystemResultMessage(code)) return text;
  // A plain Win32 code reads as the system error it is; the system has no text for the rest.
  return SystemErrorText(static_cast<int>(code));
}

}  // namespace

std::string AdsErrorText(std::uint32_t code) {
  char hex[16];
  // %08X pads to eight upper-case digits: 0x5012 becomes "00005012". The 16-byte buffer holds the
  // digits and the terminator.
  std::snprintf(hex, sizeof hex, "%08X", code);
  // Linear search over the table; the first row with an equal code wins.
  for (const TAdsMessage& entry : kAdsMessages) {
    if (entry.code == code) return std::string(hex) + ": " + entry.text;
  }
  // Example: 0x8007054B is not in the table, so its text comes from SystemMessage.
  return std::string(hex) + ": " + SystemMessage(code);
}

}  // namespace quenlar
