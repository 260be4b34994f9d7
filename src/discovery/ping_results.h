#pragma once
// What a reachability test hands on: the detail worker's TPingResults and the ping pool's
// TICMPReply. Field order is the records' own, since the result handlers read them by field.
#include <cstdint>
#include <string>

namespace quenlar {

// The outcome of PingHost, kept by a detail worker.
struct TPingResults {
  bool Pinged = false;  // true once a ping was attempted
  std::string Host;
  std::uint32_t TimeMS = 0;  // round-trip time of the last attempt
  std::string Status;        // status name or error text
  bool Success = false;
};

// The outcome of one ping-pool echo.
struct TICMPReply {
  bool Success = false;
  std::string Host;        // the name pinged
  std::string IP = "N/A";  // the replying address, dotted decimal, once a reply arrived
  std::string Status;      // status name, or "Error: " + message
  std::uint32_t TimeoutMS = 0;
  std::uint32_t RoundTripMS = 0;
  std::uint32_t RequestSize = 0;  // payload bytes sent
  std::uint32_t ReplyDataSize = 0;
};

}  // namespace quenlar
