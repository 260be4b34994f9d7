#include "discovery/name_resolution.h"

#include <exception>

#include "platform/network/ipv4_address.h"
#include "platform/network/name_resolver.h"

namespace quenlar {

// Linux needs no socket library started per call, so the "Winsock is not responding." failure
// of the Windows design cannot occur here.

std::string ResolveErrorText(int code, bool raised) {
  switch (code) {
    case socket_error::kInProgress:
      return "WSAEInProgress";
    case resolve_error::kNetDown:
      return "WSAENetDown";
    case socket_error::kNotInitialised:
      return "WSANotInitialised";
    default:
      return raised ? "Not Resolved" : "IP Address could not be resolved";
  }
}

TNameResolution ResolveName(std::string_view host) {
  TNameResolution resolution;
  try {
    TResolveResult result = ResolveHostName(host);
    if (result.error == resolve_error::kSuccess && !result.addresses.empty()) {
      resolution.success = true;
      resolution.address = FormatIPv4(result.addresses.front());
    } else {
      resolution.error = ResolveErrorText(result.error, false);
    }
  } catch (const std::exception&) {
    // A raised lookup carries no socket code.
    resolution.error = ResolveErrorText(resolve_error::kSuccess, true);
  }
  return resolution;
}

TAddressCheck ResolveAndCheckIPAddress(std::string_view host, const TAddressFilter& filter,
                                       const TLogEvent& log) {
  const std::string computer(host);
  auto report = [&](const std::string& message, int level) {
    if (log) log(message, level, kResolveAndCheckProcName, computer);
  };
  TNameResolution resolution = ResolveName(host);
  if (!resolution.success) {
    // A socket failure is an error of this computer's probe; an unknown name is not.
    bool socketFailure = resolution.error.find("WSA") != std::string::npos;
    report(resolution.error, socketFailure ? log_level::kError : log_level::kInfo);
    return TAddressCheck{};
  }
  report("IP Address Resolved [" + resolution.address + "]", log_level::kDebug);
  if (!filter || filter(resolution.address)) return TAddressCheck{true, resolution.address};
  report(resolution.address + " is in an excluded range.", log_level::kDebug);
  return TAddressCheck{false, resolution.address};
}

}  // namespace quenlar
