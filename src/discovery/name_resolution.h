#pragma once
// Name resolution for the detail workers, and their resolve-and-check step: a computer is
// contacted only when its name resolves and its first address passes the address filter.
#include <functional>
#include <string>
#include <string_view>

#include "logging/log_event.h"

namespace quenlar {

// The Winsock codes whose failures are reported by name.
namespace socket_error {
inline constexpr int kInProgress = 10036;      // WSAEINPROGRESS
inline constexpr int kNotInitialised = 10093;  // WSANOTINITIALISED
}  // namespace socket_error

struct TNameResolution {
  bool success = false;
  std::string address;  // the first address of the answer, dotted decimal; empty on failure
  std::string error;    // empty on success
};

// The error text of a failed lookup: a name for the socket failures ("WSAEInProgress",
// "WSAENetDown", "WSANotInitialised"), otherwise "IP Address could not be resolved", or
// "Not Resolved" when the lookup raised instead of failing.
std::string ResolveErrorText(int code, bool raised);

// Resolves "NAME" or "\\NAME" through the platform's routed resolver (lab names first, then
// the system). Never raises.
TNameResolution ResolveName(std::string_view host);

// The owner's address test; true = the address may be contacted.
using TAddressFilter = std::function<bool(const std::string& address)>;

struct TAddressCheck {
  bool allowed = false;
  std::string address;  // the resolved address, also when the filter refused it
};

inline constexpr const char* kResolveAndCheckProcName = "TNetInfoThread.ResolveAndCheckIPAddress";

// The worker step: resolve `host`, then ask `filter` (none given: allowed). Logs through `log`
// with kResolveAndCheckProcName and ComputerName = host: a lookup failure at level 3 when its
// text names a socket failure ("WSA"), at 6 otherwise; "IP Address Resolved [address]" (7);
// address + " is in an excluded range." (7) when the filter refuses.
TAddressCheck ResolveAndCheckIPAddress(std::string_view host, const TAddressFilter& filter,
                                       const TLogEvent& log);

}  // namespace quenlar
