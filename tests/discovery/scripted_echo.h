#pragma once
// An echo backend that answers from a script, one entry per echo, and records what it was
// asked. Put it on the lab route for a fake roster's addresses (lab_route_doubles.h).
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/network/echo_reply.h"
#include "platform/network/icmp_echo_backend.h"

namespace quenlar {

struct TScriptedAnswer {
  std::uint32_t status = ip_status::kSuccess;
  std::uint32_t roundTripMs = 0;
  std::uint32_t from = 0;  // the replying address
  std::uint16_t dataSize = 0;
  int error = 0;  // non-zero: no endpoint could be made, nothing is sent
};

struct TEchoCall {
  std::uint32_t address;
  std::string payload;
  std::uint32_t timeoutMs;
};

class TScriptedEcho final : public TIcmpEchoBackend {
 public:
  explicit TScriptedEcho(std::deque<TScriptedAnswer> script) : script_(std::move(script)) {}

  int Echo(std::uint32_t address, std::string_view payload, std::uint32_t timeoutMs,
           TEchoReply& reply) override {
    std::lock_guard<std::mutex> guard(mutex_);
    calls_.push_back(TEchoCall{address, std::string(payload), timeoutMs});
    // Beyond the script every echo times out.
    TScriptedAnswer answer{ip_status::kReqTimedOut};
    if (!script_.empty()) {
      answer = script_.front();
      script_.pop_front();
    }
    if (answer.error != 0) return answer.error;
    reply = TEchoReply{answer.from, answer.status, answer.roundTripMs, answer.dataSize};
    return 0;
  }

  std::vector<TEchoCall> Calls() {
    std::lock_guard<std::mutex> guard(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::deque<TScriptedAnswer> script_;
  std::vector<TEchoCall> calls_;
};

}  // namespace quenlar
