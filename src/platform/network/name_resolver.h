#pragma once
// Host-name resolution: a dotted address stands for itself, lab hosts resolve to their lab
// address, everything else goes to the system resolver (getaddrinfo, IPv4 only).
// QUENLAR_NAME_LOOKUP=lab (the process settings' TNameLookup::Inside) keeps lookups inside the
// machine: only numeric addresses, lab hosts, this computer and "localhost" resolve, and the
// system resolver is never asked (tests use it so that no query leaves the machine).
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/system/process_settings.h"

namespace quenlar {

// The Winsock codes a failed lookup reports.
namespace resolve_error {
inline constexpr int kSuccess = 0;
inline constexpr int kNetDown = 10050;       // WSAENETDOWN
inline constexpr int kHostNotFound = 11001;  // WSAHOST_NOT_FOUND
inline constexpr int kTryAgain = 11002;      // WSATRY_AGAIN
inline constexpr int kNoRecovery = 11003;    // WSANO_RECOVERY
inline constexpr int kNoData = 11004;        // WSANO_DATA
}  // namespace resolve_error

struct TResolveResult {
  int error = resolve_error::kHostNotFound;
  std::vector<std::uint32_t> addresses;  // host order, the resolver's order; empty on error
};

// Accepts "NAME" or "\\NAME".
TResolveResult ResolveHostName(std::string_view name);

}  // namespace quenlar
