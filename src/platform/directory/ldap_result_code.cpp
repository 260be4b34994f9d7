/*
 * Turns an LDAP result code into a directory result code. It looks the code up in a fixed table of
 * LDAP/Win32 pairs and puts the Win32 error into an HRESULT of the Win32 facility. Success gives
 * 0, and any code missing from the table gives the generic directory error.
 */
#include "platform/directory/ldap_result_code.h"

#include <ldap.h>

namespace quenlar {

namespace {

// One table row. The LDAP side of each row is distinct, so the order of rows never changes which
// Win32 error is found.
struct TMapping {
  int ldap;
  std::uint32_t win32;
};

// The Win32 directory errors the directory service maps LDAP results to.
constexpr TMapping kMappings[] = {
    {LDAP_OPERATIONS_ERROR, 8224},
    {LDAP_PROTOCOL_ERROR, 8225},
    {LDAP_TIMELIMIT_EXCEEDED, 8226},
    {LDAP_SIZELIMIT_EXCEEDED, 8227},
    {LDAP_ADMINLIMIT_EXCEEDED, 8228},
    {LDAP_AUTH_METHOD_NOT_SUPPORTED, 8231},
    {LDAP_STRONG_AUTH_REQUIRED, 8232},
    {LDAP_INAPPROPRIATE_AUTH, 8233},
    {LDAP_AUTH_UNKNOWN, 8234},
    {LDAP_REFERRAL, 8235},
    {LDAP_UNAVAILABLE_CRITICAL_EXTENSION, 8236},
    {LDAP_CONFIDENTIALITY_REQUIRED, 8237},
    {LDAP_INAPPROPRIATE_MATCHING, 8238},
    {LDAP_CONSTRAINT_VIOLATION, 8239},
    {LDAP_NO_SUCH_OBJECT, 8240},
    {LDAP_ALIAS_PROBLEM, 8241},
    {LDAP_INVALID_DN_SYNTAX, 8242},
    {LDAP_IS_LEAF, 8243},
    {LDAP_ALIAS_DEREF_PROBLEM, 8244},
    {LDAP_UNWILLING_TO_PERFORM, 8245},
    {LDAP_LOOP_DETECT, 8246},
    {LDAP_NAMING_VIOLATION, 8247},
    {LDAP_AFFECTS_MULTIPLE_DSAS, 8249},
    {LDAP_SERVER_DOWN, 8250},
    {LDAP_CONNECT_ERROR, 8250},
    {LDAP_LOCAL_ERROR, 8251},
    {LDAP_ENCODING_ERROR, 8252},
    {LDAP_DECODING_ERROR, 8253},
    {LDAP_FILTER_ERROR, 8254},
    {LDAP_PARAM_ERROR, 8255},
    {LDAP_NOT_SUPPORTED, 8256},
    {LDAP_NO_RESULTS_RETURNED, 8257},
    {LDAP_CONTROL_NOT_FOUND, 8258},
    {LDAP_CLIENT_LOOP, 8259},
    {LDAP_REFERRAL_LIMIT_EXCEEDED, 8260},
    {LDAP_TIMEOUT, 1460},
    {LDAP_NO_MEMORY, 8},
    {LDAP_INVALID_CREDENTIALS, 1326},
    {LDAP_INSUFFICIENT_ACCESS, 5},
    {LDAP_BUSY, 8206},
    {LDAP_UNAVAILABLE, 8207},
};

// ERROR_DS_GENERIC_ERROR: a directory error without a closer Win32 error.
constexpr std::uint32_t kGenericDirectoryError = 8341;

// Sets the severity bit and facility 7 over the Win32 code. For example, 8240 gives 0x80072030.
constexpr std::uint32_t HResultFromWin32(std::uint32_t code) {
  return 0x80070000u | code;
}

}  // namespace

// Success is handled first and returns plain 0, because wrapping 0 would give 0x80070000, a
// failure code.
std::uint32_t DirectoryResultOfLdap(int ldapResult) {
  if (ldapResult == LDAP_SUCCESS) return 0;
  for (const TMapping& mapping : kMappings) {
    // The scan is linear and stops at the first match. Server-down and connect errors share one
    // Win32 error.
    if (mapping.ldap == ldapResult) return HResultFromWin32(mapping.win32);
  }
  // Any other result gets the generic directory error. This includes the library's other negative
  // codes and any server code the table lacks.
  return HResultFromWin32(kGenericDirectoryError);
}

}  // namespace quenlar
