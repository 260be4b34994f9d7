#pragma once
// One ICMP echo to a computer named by host name or address, in the terms of the Windows ICMP
// helper: the caller's reply receives the status, the replying address and the round-trip time.
// Each call resolves the name and uses its own ICMP endpoint, so any number of threads may call
// at once.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/network/echo_reply.h"
#include "util/exception.h"

namespace quenlar {

// A ping that could not be sent: the name did not resolve, the address is unusable or no ICMP
// endpoint could be created.
QUENLAR_DECLARE_EXCEPTION(EPingError, Exception);

// Sends `payload` once and waits up to `timeoutMs`; a missing reply shows as REQ_TIMED_OUT in
// `reply`. Raises EPingError with the resolution error text, "Function call inet_addr failed.
// The IP address is probably invalid." or "Function call IcmpCreateFile failed.".
void SendEcho(const std::string& host, std::string_view payload, TEchoReply& reply,
              std::uint32_t timeoutMs);

// The name of an IP status code ("SUCCESS", "REQ_TIMED_OUT", …, "UNKNOWN_ERROR").
std::string StatusName(std::uint32_t code);

}  // namespace quenlar
