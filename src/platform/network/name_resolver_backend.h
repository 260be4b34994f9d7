#pragma once
// The name-resolution facility's backend: the addresses one route gives a host name.
#include <memory>
#include <string>

#include "platform/network/name_resolver.h"

namespace quenlar {

class TNameResolverBackend {
 public:
  virtual ~TNameResolverBackend() = default;
  // The addresses of `name` (bare, not empty, not a dotted address), or the Winsock code the
  // lookup fails with. Thread-safe.
  virtual TResolveResult Resolve(const std::string& name) = 0;
};

// This computer's own names: 127.0.0.1 when lookups stay inside, otherwise what the system
// resolver says, 127.0.0.1 when it knows nothing (Windows always resolves its own name).
std::shared_ptr<TNameResolverBackend> ThisComputerNameBackend();
// Any other name: the system resolver (getaddrinfo, IPv4), or not found when lookups stay
// inside the machine.
std::shared_ptr<TNameResolverBackend> SystemNameBackend();

}  // namespace quenlar
