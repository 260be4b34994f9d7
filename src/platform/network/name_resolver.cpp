#include "platform/network/name_resolver.h"

#include <cstdlib>
#include <string>

#include "platform/network/ipv4_address.h"
#include "platform/network/system_resolver.h"
#include "platform/routing/computer_route.h"
#include "platform/routing/lab_backends.h"
#include "platform/system/computer_name.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

TResolveResult Found(std::uint32_t address) {
  return TResolveResult{resolve_error::kSuccess, {address}};
}

bool LookupStaysInside() {
  const char* mode = std::getenv(kNameLookupVariable);
  return mode != nullptr && SameText(mode, "lab");
}

// Only the full dotted form "a.b.c.d" of decimal digits stands for an address; the shorter
// classic forms ("127.1") are names to the lookup, as they are to the Windows resolver.
std::optional<std::uint32_t> DottedAddress(const std::string& name) {
  int dots = 0;
  for (char c : name) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  return dots == 3 ? ParseClassicIPv4(name) : std::nullopt;
}

bool IsThisComputer(const std::string& name) {
  if (SameText(name, "localhost")) return true;
  auto local = GetLocalComputerName();
  return local && SameText(name, *local);
}

}  // namespace

TResolveResult ResolveHostName(std::string_view name) {
  std::string bare = BareComputerName(name);
  if (bare.empty()) return TResolveResult{};
  if (auto address = DottedAddress(bare)) return Found(*address);
  if (auto lab = GetLabBackends()) {
    if (auto address = lab->ResolveHost(bare)) return Found(*address);
  }
  bool inside = LookupStaysInside();
  if (IsThisComputer(bare)) {
    if (inside) return Found(kLoopback);
    TResolveResult result = AskSystemResolver(bare);
    // Windows always resolves its own name, whatever the name service says.
    return result.error == resolve_error::kSuccess ? result : Found(kLoopback);
  }
  if (inside) return TResolveResult{};
  return AskSystemResolver(bare);
}

}  // namespace quenlar
