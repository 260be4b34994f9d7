#pragma once
// A lab of a few hosts for the network calls: names resolve from a table, chosen addresses are
// answered by the lab (as offline hosts are) and some addresses have a MAC. Everything else
// is answered as by an empty lab.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "empty_lab_backends.h"
#include "util/string_utils.h"

namespace quenlar {

class TFakeLabBackends : public TEmptyLabBackends {
 public:
  std::map<std::string, std::uint32_t> addresses;  // upper-case name → address
  std::set<std::uint32_t> answeredEchoes;
  std::map<std::uint32_t, std::uint64_t> macs;

  bool KnowsHost(const std::string& name) override { return addresses.count(UpperCase(name)) != 0; }
  std::optional<std::uint32_t> ResolveHost(const std::string& name) override {
    Record(name);
    auto found = addresses.find(UpperCase(name));
    if (found == addresses.end()) return std::nullopt;
    return found->second;
  }
  bool AnswerEcho(std::uint32_t address, std::uint32_t, TEchoReply& reply) override {
    if (answeredEchoes.count(address) == 0) return false;
    reply = TEchoReply{};
    reply.status = ip_status::kReqTimedOut;
    return true;
  }
  std::optional<std::uint64_t> HardwareAddress(std::uint32_t address) override {
    auto found = macs.find(address);
    if (found == macs.end()) return std::nullopt;
    return found->second;
  }

  // The names the lab was asked to resolve, in order.
  std::vector<std::string> Queries() {
    std::lock_guard guard(lock_);
    return queries_;
  }

 private:
  void Record(const std::string& name) {
    std::lock_guard guard(lock_);
    queries_.push_back(name);
  }

  std::mutex lock_;
  std::vector<std::string> queries_;
};

using TInstalledFakeLab = TInstalledLab<TFakeLabBackends>;

}  // namespace quenlar
