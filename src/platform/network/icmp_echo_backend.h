#pragma once
// The ICMP echo facility's backend: one echo request to an address and its reply.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/network/echo_reply.h"

namespace quenlar {

class TIcmpEchoBackend {
 public:
  virtual ~TIcmpEchoBackend() = default;
  // Sends `payload` to `address` (host order) and waits up to `timeoutMs` for the answer: 0
  // with `reply` filled (status REQ_TIMED_OUT when none came), or the errno of the failure to
  // create an ICMP endpoint, in which case nothing was sent. Thread-safe: the replies of
  // concurrent calls never mix.
  virtual int Echo(std::uint32_t address, std::string_view payload, std::uint32_t timeoutMs,
                   TEchoReply& reply) = 0;
};

// A real echo: a ping socket where the kernel allows it for this user, a raw socket otherwise.
std::shared_ptr<TIcmpEchoBackend> SocketEchoBackend();

}  // namespace quenlar
