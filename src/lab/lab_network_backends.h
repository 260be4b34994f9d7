#pragma once
// Name resolution, ICMP echo and ARP for the hosts of a lab network. The lab answers what only
// it knows and passes the rest on to `network`, the backend of the network itself: online lab
// hosts live on the loopback network, where the kernel answers their echoes.
//   names  a lab host's name or dotted address resolves to its lab address, offline or not
//          (its name stays registered with the name service).
//   echo   an offline host's echo times out after the time-out, without sending anything.
//   arp    an online host with a MAC in its facts reports that MAC.
#include <memory>

#include "lab/current_lab.h"
#include "platform/network/arp_backend.h"
#include "platform/network/icmp_echo_backend.h"
#include "platform/network/name_resolver_backend.h"

namespace quenlar {

std::shared_ptr<TNameResolverBackend> LabNameBackend(std::shared_ptr<TLabNetwork> lab,
                                                     std::shared_ptr<TNameResolverBackend> network);
std::shared_ptr<TIcmpEchoBackend> LabEchoBackend(std::shared_ptr<TLabNetwork> lab,
                                                 std::shared_ptr<TIcmpEchoBackend> network);
std::shared_ptr<TArpBackend> LabArpBackend(std::shared_ptr<TLabNetwork> lab,
                                           std::shared_ptr<TArpBackend> network);

}  // namespace quenlar
