/*
 * Maps Windows system error codes and COM results to message texts through two static tables, each
 * searched from start to end. SystemErrorText wraps the Win32 lookup for signed codes and supplies
 * a fallback text. SystemResultMessage unpacks an HRESULT: 0, 1 and Win32-facility results go to
 * the Win32 table, and every other result goes to the COM table. A code that its table lacks
 * yields nullptr rather than a guessed text.
 */
#include "platform/system/system_error_text.h"

#include "util/string_utils.h"

namespace quenlar {

namespace {

// The texts are string literals with static lifetime, so a returned pointer stays valid for the
// rest of the program.
struct TMessage {
  std::uint32_t code;
  const char* text;
};

// Codes must be unique, because Find returns the first match and a later duplicate would never be
// reached; the order of entries does not affect the result.
constexpr TMessage kWin32Messages[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough storage is available to process this command."},
    {14, "Not enough storage is available to complete this operation."},
    {21, "The device is not ready."},
    {32, "The process cannot access the file because it is being used by another process."},
    {53, "The network path was not found."},
    {66, "The network resource type is not correct."},
    {67, "The network name cannot be found."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {1053, "The service did not respond to the start or control request in a timely fashion."},
    {1055, "The service database is locked."},
    {1056, "An instance of the service is already running."},
    {1057,
     "The account name is invalid or does not exist, or the password is invalid for the "
     "account name specified."},
    {1058,
     "The service cannot be started, either because it is disabled or because it has no enabled "
     "devices associated with it."},
    {1060, "The specified service does not exist as an installed service."},
    {1062, "The service has not been started."},
    {1071, "The specified service database lock is invalid."},
    {1072, "The specified service has been marked for deletion."},
    {1073, "The specified service already exists."},
    {1231, "The network location cannot be reached."},
    {1326, "Logon failure: unknown user name or bad password."},
    {1330, "Logon failure: the specified account password has expired."},
    {1331, "Logon failure: account currently disabled."},
    {1355, "The specified domain either does not exist or could not be contacted."},
    {1385,
     "Logon failure: the user has not been granted the requested logon type at this computer."},
    {1460, "This operation returned because the timeout period expired."},
    {1717, "The interface is unknown."},
    {1722, "The RPC server is unavailable."},
    {1726, "The remote procedure call failed."},
    {1727, "The remote procedure call failed and did not execute."},
    {1753, "There are no more endpoints available from the endpoint mapper."},
    {1818, "The remote procedure call was cancelled."},
    {1825, "A security package specific error occurred."},
    {1910, "The object exporter specified was not found."},
    {6118, "The list of servers for this workgroup is not currently available"},
    {8206, "The directory service is busy."},
    {8207, "The directory service is unavailable."},
    {8224, "An operations error occurred."},
    {8225, "A protocol error occurred."},
    {8226, "The time limit for this request was exceeded."},
    {8227, "The size limit for this request was exceeded."},
    {8228, "The administrative limit for this request was exceeded."},
    {8231, "The authentication method is not supported."},
    {8232, "A more secure authentication method is required for this server."},
    {8233, "Inappropriate authentication."},
    {8234, "The authentication mechanism is unknown."},
    {8235, "A referral was returned from the server."},
    {8236, "The server does not support the requested critical extension."},
    {8237, "This request requires a secure connection."},
    {8238, "Inappropriate matching."},
    {8239, "A constraint violation occurred."},
    {8240, "There is no such object on the server."},
    {8241, "There is an alias problem."},
    {8242, "An invalid dn syntax has been specified."},
    {8243, "The object is a leaf object."},
    {8244, "There is an alias dereferencing problem."},
    {8245, "The server is unwilling to process the request."},
    {8246, "A loop has been detected."},
    {8247, "There is a naming violation."},
    {8249, "The operation affects multiple DSAs"},
    {8250, "The server is not operational."},
    {8251, "A local error has occurred."},
    {8252, "An encoding error has occurred."},
    {8253, "A decoding error has occurred."},
    {8254, "The search filter cannot be recognized."},
    {8255, "One or more parameters are illegal."},
    {8256, "The specified method is not supported."},
    {8257, "No results were returned."},
    {8258, "The specified control is not supported by the server."},
    {8259, "A referral loop was detected by the client."},
    {8260, "The preset referral limit was exceeded."},
    {8341, "A directory service error has occurred."},
};

// COM's own results (facility null, ITF and RPC); Win32 errors come from the table above.
constexpr TMessage kComMessages[] = {
    {0x80004001, "Not implemented"},
    {0x80004002, "No such interface supported"},
    {0x80004003, "Invalid pointer"},
    {0x80004004, "Operation aborted"},
    {0x80004005, "Unspecified error"},
    {0x8000FFFF, "Catastrophic failure"},
    {0x80010108, "The object invoked has disconnected from its clients."},
    {0x8001010E, "The application called an interface that was marshalled for a different thread."},
    {0x80040154, "Class not registered"},
    {0x800401E4, "Invalid syntax"},
    {0x800401F0, "CoInitialize has not been called."},
};

// HRESULT_FROM_WIN32: severity 1, facility 7, the Win32 code in the low word.
constexpr std::uint32_t kWin32FacilityMask = 0xFFFF0000;
// The mask keeps the severity bit together with the facility, so a result matches only when both
// are exactly those of a Win32 failure.
constexpr std::uint32_t kWin32Facility = 0x80070000;

// The array reference carries the size N, so each table is searched whole without a separate
// count.
template <std::size_t N>
const char* Find(const TMessage (&table)[N], std::uint32_t code) {
  for (const TMessage& entry : table) {
    if (entry.code == code) return entry.text;
  }
  return nullptr;
}

}  // namespace

const char* Win32ErrorMessage(std::uint32_t code) {
  return Find(kWin32Messages, code);
}

std::string SystemErrorText(int code) {
  // Negative codes skip the table, since a cast to uint32 would turn -1 into 4294967295; they get
  // "Unknown error -1." instead.
  if (code >= 0) {
    if (const char* text = Win32ErrorMessage(static_cast<std::uint32_t>(code))) return text;
  }
  // Example: 9999 is not in the table, so the answer is "Unknown error 9999.".
  return "Unknown error " + IntToStr(code) + ".";
}

const char* SystemResultMessage(std::uint32_t result) {
  // S_OK and S_FALSE share their numbers with the Win32 codes 0 and 1, and their texts.
  if (result <= 1) return Win32ErrorMessage(result);
  // Example: 0x80070035 has the high word 0x8007, so its low word 0x35, which is 53, is looked up
  // and gives "The network path was not found."; a Win32-facility result whose low word is missing
  // gives nullptr and never reaches the COM table.
  if ((result & kWin32FacilityMask) == kWin32Facility) {
    return Win32ErrorMessage(result & ~kWin32FacilityMask);
  }
  // Success codes above 1 and results of any other severity or facility are looked up only here,
  // and give nullptr when absent.
  return Find(kComMessages, result);
}

}  // namespace quenlar
