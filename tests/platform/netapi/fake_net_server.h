#pragma once
// A network-management backend that records what the platform asks it, so tests see which
// calls reach the lab route and with which names; it answers with what the test sets.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/netapi/net_server_backend.h"

namespace quenlar {

class TFakeNetServer : public TNetServerBackend {
 public:
  int ServerGetInfo(const std::string& name, TServerInfo101& info) override {
    Calls.push_back("ServerGetInfo " + name);
    info = Info;
    return InfoError;
  }
  int ServerDiskEnum(const std::string& name, std::vector<std::string>& drives) override {
    Calls.push_back("ServerDiskEnum " + name);
    drives = Drives;
    return DiskError;
  }
  int ServerEnum(const std::string& domain, std::uint32_t typeMask,
                 std::vector<TServerInfo101>& servers) override {
    Calls.push_back("ServerEnum [" + domain + "] " + std::to_string(typeMask));
    servers = Servers;
    return EnumError;
  }

  // Each call is recorded as "<method> <argument>".
  std::vector<std::string> Calls;
  TServerInfo101 Info;
  int InfoError = 0;
  std::vector<std::string> Drives;
  int DiskError = 0;
  std::vector<TServerInfo101> Servers;
  int EnumError = 0;
};

}  // namespace quenlar
