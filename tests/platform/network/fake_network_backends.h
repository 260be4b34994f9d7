#pragma once
// Doubles for the network facilities of the lab route: a roster of lab hosts that records the
// names the routing asks it about, and one backend per facility, each answering from a table.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lab_route_doubles.h"
#include "platform/network/arp_backend.h"
#include "platform/network/icmp_echo_backend.h"
#include "platform/network/name_resolver_backend.h"
#include "util/string_utils.h"

namespace quenlar {

// Lab hosts by upper-case name → address.
class TRecordingRoster : public THostRoster {
 public:
  explicit TRecordingRoster(std::map<std::string, std::uint32_t> hosts)
      : hosts_(std::move(hosts)) {}

  bool KnowsHost(const std::string& name) override {
    std::lock_guard guard(lock_);
    queries_.push_back(name);
    return hosts_.count(UpperCase(name)) != 0;
  }
  bool KnowsAddress(std::uint32_t address) override {
    for (const auto& [name, known] : hosts_) {
      if (known == address) return true;
    }
    return false;
  }

  // The names the routing asked about, in order.
  std::vector<std::string> Queries() {
    std::lock_guard guard(lock_);
    return queries_;
  }

 private:
  const std::map<std::string, std::uint32_t> hosts_;
  std::mutex lock_;
  std::vector<std::string> queries_;
};

class TFakeNames : public TNameResolverBackend {
 public:
  explicit TFakeNames(std::map<std::string, std::uint32_t> hosts) : hosts_(std::move(hosts)) {}
  TResolveResult Resolve(const std::string& name) override {
    auto found = hosts_.find(UpperCase(name));
    if (found == hosts_.end()) return TResolveResult{};
    return TResolveResult{resolve_error::kSuccess, {found->second}};
  }

 private:
  const std::map<std::string, std::uint32_t> hosts_;
};

// Answers every echo with a time-out at once, as the lab does for an offline host.
class TTimedOutEcho : public TIcmpEchoBackend {
 public:
  int Echo(std::uint32_t, std::string_view, std::uint32_t, TEchoReply& reply) override {
    reply = TEchoReply{};
    reply.status = ip_status::kReqTimedOut;
    return 0;
  }
};

class TFakeArp : public TArpBackend {
 public:
  explicit TFakeArp(std::map<std::uint32_t, std::uint64_t> macs) : macs_(std::move(macs)) {}
  std::optional<std::uint64_t> HardwareAddress(std::uint32_t address) override {
    auto found = macs_.find(address);
    if (found == macs_.end()) return std::nullopt;
    return found->second;
  }

 private:
  const std::map<std::uint32_t, std::uint64_t> macs_;
};

}  // namespace quenlar
