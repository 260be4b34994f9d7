#pragma once
// One ICMP echo request and its reply. A ping socket is used where the kernel allows it for this
// user, a raw socket otherwise (root). An offline lab host is answered by the lab: the call waits
// the time-out and reports REQ_TIMED_OUT without sending anything.
#include <cstdint>
#include <string_view>

#include "platform/network/echo_reply.h"

namespace quenlar {

// 0 with `reply` filled (a missing reply is status REQ_TIMED_OUT), or the errno of the failure
// to create an ICMP endpoint, in which case nothing was sent.
int SendIcmpEcho(std::uint32_t address, std::string_view payload, std::uint32_t timeoutMs,
                 TEchoReply& reply);

}  // namespace quenlar
