#pragma once
// The system resolver (getaddrinfo) behind the host-name lookup.
#include <string>

#include "platform/network/name_resolver.h"

namespace quenlar {

// The Winsock code of a getaddrinfo failure.
int ResolveErrorOfLookupFailure(int gaiError);
// IPv4 addresses only, in the resolver's order without repeats.
TResolveResult AskSystemResolver(const std::string& name);

}  // namespace quenlar
