// The network-management readers: server information and the server's drive list.
#include <string>
#include <vector>

#include "collect/steps/nonwmi_steps.h"
#include "inventory/machine_info_conversions.h"
#include "platform/netapi/net_server.h"
#include "platform/system/system_error_text.h"

namespace quenlar {

// Passes the name unchanged and words a failure with the system message, whereas GetServerInfo
// adds the UNC prefix and words it from the network-management table.
TServerInfo101 ZWNetServerGetInfo(const std::string& name) {
  TServerInfo101 info;
  const int code = NetServerGetInfo101(name, info);
  if (code != net_error::kSuccess) {
    throw Exception("ZWNetServerGetInfo : " + SystemErrorText(code));
  }
  return info;
}

TServerInfo101 GetServerInfo(const std::string& name) {
  TServerInfo101 info;
  const int code = NetServerGetInfo101(AddUNCPrefix(name), info);
  // For a code missing from NetErrorText's table, that call raises "ERROR: <code>" in place of
  // this message.
  if (code != net_error::kSuccess)
    throw Exception("NetServerGetInfo failed: " + NetErrorText(code));
  return info;
}

// The names come back in the server's own order, which GetDiskInfo keeps.
std::vector<std::string> ZWNetServerDiskEnum(const std::string& name) {
  std::vector<std::string> drives;
  const int code = NetServerDiskEnum(name, drives);
  if (code != net_error::kSuccess) {
    throw Exception("ZWNetServerDiskEnum : " + SystemErrorText(code));
  }
  return drives;
}

}  // namespace quenlar
