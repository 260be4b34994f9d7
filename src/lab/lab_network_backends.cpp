/*
 * Wraps three network backends so lab hosts answer from the lab's facts and everything else
 * reaches the network backend each one holds. Name resolution and ARP answer for themselves when
 * the host is known. Echo answers for itself only for offline hosts and forwards online ones,
 * whose loopback addresses the kernel answers.
 */
#include "lab/lab_network_backends.h"

#include <chrono>

#include "util/clock.h"

namespace quenlar {

namespace {

class TLabNames final : public TNameResolverBackend {
 public:
  TLabNames(std::shared_ptr<TLabNetwork> lab, std::shared_ptr<TNameResolverBackend> network)
      : lab_(std::move(lab)), network_(std::move(network)) {}

  // Any lab host resolves, online or not, to its single lab address. Only names the lab does not
  // know reach the network.
  TResolveResult Resolve(const std::string& name) override {
    if (auto host = lab_->FindHost(name)) {
      return TResolveResult{resolve_error::kSuccess, {host->address}};
    }
    return network_->Resolve(name);
  }

 private:
  std::shared_ptr<TLabNetwork> lab_;
  std::shared_ptr<TNameResolverBackend> network_;
};

class TLabEcho final : public TIcmpEchoBackend {
 public:
  TLabEcho(std::shared_ptr<TLabNetwork> lab, std::shared_ptr<TIcmpEchoBackend> network)
      : lab_(std::move(lab)), network_(std::move(network)) {}

  // An unknown address and an online host both go to the network. Only an offline host is
  // simulated: it sleeps the whole time-out, e.g. 4000 ms, then reports a timed-out reply and
  // returns 0.
  int Echo(std::uint32_t address, std::string_view payload, std::uint32_t timeoutMs,
           TEchoReply& reply) override {
    auto host = lab_->FindHostByAddress(address);
    if (host == nullptr || host->online) {
      return network_->Echo(address, payload, timeoutMs, reply);
    }
    SleepFor(std::chrono::milliseconds(timeoutMs));
    reply = TEchoReply{0, ip_status::kReqTimedOut, 0, 0};
    return 0;
  }

 private:
  std::shared_ptr<TLabNetwork> lab_;
  std::shared_ptr<TIcmpEchoBackend> network_;
};

class TLabArp final : public TArpBackend {
 public:
  TLabArp(std::shared_ptr<TLabNetwork> lab, std::shared_ptr<TArpBackend> network)
      : lab_(std::move(lab)), network_(std::move(network)) {}

  // A MAC of 0 counts as no MAC. Such a host, like an offline one, is looked up on the network
  // instead.
  std::optional<std::uint64_t> HardwareAddress(std::uint32_t address) override {
    auto host = lab_->FindHostByAddress(address);
    if (host != nullptr && host->online && host->mac != 0) return host->mac;
    return network_->HardwareAddress(address);
  }

 private:
  std::shared_ptr<TLabNetwork> lab_;
  std::shared_ptr<TArpBackend> network_;
};

}  // namespace

std::shared_ptr<TNameResolverBackend> LabNameBackend(
    std::shared_ptr<TLabNetwork> lab, std::shared_ptr<TNameResolverBackend> network) {
  return std::make_shared<TLabNames>(std::move(lab), std::move(network));
}

std::shared_ptr<TIcmpEchoBackend> LabEchoBackend(std::shared_ptr<TLabNetwork> lab,
                                                 std::shared_ptr<TIcmpEchoBackend> network) {
  return std::make_shared<TLabEcho>(std::move(lab), std::move(network));
}

std::shared_ptr<TArpBackend> LabArpBackend(std::shared_ptr<TLabNetwork> lab,
                                           std::shared_ptr<TArpBackend> network) {
  return std::make_shared<TLabArp>(std::move(lab), std::move(network));
}

}  // namespace quenlar
