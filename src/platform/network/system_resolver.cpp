/*
 * Wraps getaddrinfo for IPv4 lookups. It turns getaddrinfo failures into the Winsock codes the
 * resolver reports and collects each distinct address in host order.
 */
#include "platform/network/system_resolver.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

namespace quenlar {

int ResolveErrorOfLookupFailure(int gaiError) {
  switch (gaiError) {
    case EAI_NONAME:
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
      return resolve_error::kHostNotFound;
    case EAI_AGAIN:
      return resolve_error::kTryAgain;
    // Every other getaddrinfo failure, such as a memory or system error, is reported as not
    // recoverable.
    default:
      return resolve_error::kNoRecovery;
  }
}

TResolveResult AskSystemResolver(const std::string& name) {
  TResolveResult result;
  // getaddrinfo would read the name only up to an embedded NUL and so answer for another name.
  if (name.empty() || name.find('\0') != std::string::npos) return result;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int error = getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (error != 0) {
    result.error = ResolveErrorOfLookupFailure(error);
    return result;
  }
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    // Entries that are not complete IPv4 socket addresses are skipped rather than read.
    if (entry->ai_family != AF_INET || entry->ai_addr == nullptr ||
        entry->ai_addrlen < sizeof(sockaddr_in)) {
      continue;
    }
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    std::uint32_t value = ntohl(address->sin_addr.s_addr);
    // Repeats are dropped, and first-seen order is kept.
    if (std::find(result.addresses.begin(), result.addresses.end(), value) ==
        result.addresses.end()) {
      result.addresses.push_back(value);
    }
  }
  freeaddrinfo(found);
  // A successful call that yields no usable IPv4 entry still counts as not found, so success never
  // comes with an empty list.
  result.error = result.addresses.empty() ? resolve_error::kHostNotFound : resolve_error::kSuccess;
  return result;
}

}  // namespace quenlar
