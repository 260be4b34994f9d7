#include "platform/network/name_resolver.h"

#include <string>

#include "platform/network/ipv4_address.h"
#include "platform/network/name_resolver_backend.h"
#include "platform/network/system_resolver.h"
#include "platform/routing/backend_table.h"
#include "platform/system/computer_name.h"
#include "platform/system/process_context.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

TResolveResult Found(std::uint32_t address) {
  return TResolveResult{resolve_error::kSuccess, {address}};
}

bool LookupStaysInside() {
  return ProcessContext()->settings.nameLookup == TNameLookup::Inside;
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

// Lab names come first: the lab may give a host any name, and its name service answers for it.
TComputerRoute RouteHostName(const TBackendTable& table, const std::string& name) {
  if (table.labHosts != nullptr && table.labHosts->KnowsHost(name)) return TComputerRoute::Lab;
  return IsThisComputer(name) ? TComputerRoute::Local : TComputerRoute::Other;
}

class TThisComputerNames final : public TNameResolverBackend {
 public:
  TResolveResult Resolve(const std::string& name) override {
    if (LookupStaysInside()) return Found(kLoopback);
    TResolveResult result = AskSystemResolver(name);
    // Windows always resolves its own name, whatever the name service says.
    return result.error == resolve_error::kSuccess ? result : Found(kLoopback);
  }
};

class TSystemNames final : public TNameResolverBackend {
 public:
  TResolveResult Resolve(const std::string& name) override {
    if (LookupStaysInside()) return TResolveResult{};
    return AskSystemResolver(name);
  }
};

}  // namespace

std::shared_ptr<TNameResolverBackend> ThisComputerNameBackend() {
  return std::make_shared<TThisComputerNames>();
}

std::shared_ptr<TNameResolverBackend> SystemNameBackend() {
  return std::make_shared<TSystemNames>();
}

TResolveResult ResolveHostName(std::string_view name) {
  std::string bare = BareComputerName(name);
  if (bare.empty()) return TResolveResult{};
  if (auto address = DottedAddress(bare)) return Found(*address);
  std::shared_ptr<const TBackendTable> table = CurrentBackends();
  return table->For(RouteHostName(*table, bare)).names->Resolve(bare);
}

}  // namespace quenlar
