#pragma once
// The lab sits above the platform, so it plugs its backends in here; the routing asks them
// about every computer name that is not this computer. Without installed backends no name is
// a lab host.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/netapi/server_info.h"
#include "platform/network/echo_reply.h"
#include "platform/registry/registry.h"

namespace quenlar {

class TRegistryBackend;
class TServiceManager;
class TWmiServices;
struct TWmiConnectParams;

class TLabBackends {
 public:
  virtual ~TLabBackends() = default;
  // True when the lab has a host of this bare name (letter case ignored).
  virtual bool KnowsHost(const std::string& name) = 0;
  // Raises EWbemError as the host's WMI would.
  virtual std::unique_ptr<TWmiServices> ConnectWmi(const TWmiConnectParams& params) = 0;
  // `error` is set (and every call of the result fails with it) when the host's registry
  // cannot be reached.
  virtual std::shared_ptr<TRegistryBackend> ConnectRegistry(const std::string& name, TRootKey root,
                                                            int& error) = 0;

  // Name resolution: the lab address of a host of this bare name (host order), or nothing when
  // the lab has no such host.
  virtual std::optional<std::uint32_t> ResolveHost(const std::string& name) = 0;
  // ICMP: true when the lab answers this echo itself (an offline lab host: `reply` is a
  // time-out after waiting `timeoutMs`, nothing is sent); false when a real echo is to be sent.
  virtual bool AnswerEcho(std::uint32_t address, std::uint32_t timeoutMs, TEchoReply& reply) = 0;
  // ARP: the MAC of the online lab host at this address, or nothing.
  virtual std::optional<std::uint64_t> HardwareAddress(std::uint32_t address) = 0;

  // Network management, for a host the lab knows; each returns 0 or a system error code.
  virtual int ServerGetInfo(const std::string& name, TServerInfo101& info) = 0;
  virtual int ServerDiskEnum(const std::string& name, std::vector<std::string>& drives) = 0;
  // The browse list of a lab domain or workgroup; an empty name is this computer's home domain
  // as the lab names it. 6118 when the lab has no such domain.
  virtual int ServerEnum(const std::string& domain, std::uint32_t typeMask,
                         std::vector<TServerInfo101>& servers) = 0;

  // The service control manager of a host the lab knows; nullptr with `error` set (5, 1722)
  // when it cannot be opened.
  virtual std::unique_ptr<TServiceManager> OpenServiceManager(const std::string& name,
                                                              int& error) = 0;
};

// Thread-safe; nullptr removes the backends.
void SetLabBackends(std::shared_ptr<TLabBackends> backends);
std::shared_ptr<TLabBackends> GetLabBackends();

}  // namespace quenlar
