#pragma once
// Test doubles on the lab route. A double implements the one small facility backend its test is
// about (platform/registry/registry_connector.h, platform/netapi/net_server_backend.h, …);
// TScopedLabRoute puts it on the lab route for the names and addresses of a fake roster. Every
// facility the test leaves alone answers on the lab route as for any other computer, as an
// empty lab would.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/routing/backend_table.h"
#include "scoped_context.h"
#include "util/string_utils.h"

namespace quenlar {

// Lab hosts of chosen names (letter case ignored) and addresses.
class TFakeRoster : public THostRoster {
 public:
  explicit TFakeRoster(std::set<std::string> names, std::set<std::uint32_t> addresses = {})
      : names_(std::move(names)), addresses_(std::move(addresses)) {}

  bool KnowsHost(const std::string& name) override {
    for (const std::string& known : names_) {
      if (SameText(known, name)) return true;
    }
    return false;
  }
  bool KnowsAddress(std::uint32_t address) override { return addresses_.count(address) != 0; }

 private:
  const std::set<std::string> names_;
  const std::set<std::uint32_t> addresses_;
};

inline std::shared_ptr<TFakeRoster> FakeRoster(std::set<std::string> names,
                                               std::set<std::uint32_t> addresses = {}) {
  return std::make_shared<TFakeRoster>(std::move(names), std::move(addresses));
}

// For its lifetime: the roster's hosts take the lab route, whose backends are those of any
// other computer except what `place` puts there.
class TScopedLabRoute : public TScopedBackends {
 public:
  TScopedLabRoute(std::shared_ptr<THostRoster> roster,
                  const std::function<void(TRouteBackends&)>& place)
      : TScopedBackends([&](TBackendTable& table) {
          table.labHosts = std::move(roster);
          table.lab = table.other;
          place(table.lab);
        }) {}
};

}  // namespace quenlar
