/*
 * Turns a numeric IP status code into the name the probe logs. Success has its own name, codes
 * inside the error range index a table, and every other code gets a generic name.
 */
#include "platform/network/ip_status_name.h"

#include "platform/network/echo_reply.h"

namespace quenlar {

std::string IpStatusName(std::uint32_t status) {
  // The names are in code order, so entry i belongs to code kBufTooSmall + i. A new code needs its
  // name inserted at the matching place.
  static const char* const kErrorNames[] = {"BUF_TOO_SMALL",
                                            "DEST_NET_UNREACHABLE",
                                            "DEST_HOST_UNREACHABLE",
                                            "DEST_PROT_UNREACHABLE",
                                            "DEST_PORT_UNREACHABLE",
                                            "NO_RESOURCES",
                                            "BAD_OPTION",
                                            "HW_ERROR",
                                            "PACKET_TOO_BIG",
                                            "REQ_TIMED_OUT",
                                            "BAD_REQ",
                                            "BAD_ROUTE",
                                            "TTL_EXPIRED_TRANSIT",
                                            "TTL_EXPIRED_REASSEM",
                                            "PARAM_PROBLEM",
                                            "SOURCE_QUENCH",
                                            "OPTION_TOO_BIG",
                                            "BAD_DESTINATION"};
  if (status == ip_status::kSuccess) return "SUCCESS";
  // Both bounds guard the index. Below the range the unsigned subtraction would wrap, and above it
  // the index would run past the table.
  if (status >= ip_status::kBufTooSmall && status <= ip_status::kBadDestination) {
    return kErrorNames[status - ip_status::kBufTooSmall];
  }
  return "UNKNOWN_ERROR";
}

}  // namespace quenlar
