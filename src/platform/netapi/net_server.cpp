/*
 * Answers the network-management server calls by routing each to a backend from the current
 * backend table. Server information and drives are routed per computer, and server enumeration
 * always goes to the lab backend. Two backends are defined here: one answers from this computer's
 * own facts, and one reports the computer as unreachable.
 */
#include "platform/netapi/net_server.h"

#include <algorithm>
#include <memory>

#include "platform/netapi/local_server.h"
#include "platform/netapi/net_server_backend.h"
#include "platform/routing/backend_table.h"
#include "platform/system/process_context.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

class TLocalNetServer final : public TNetServerBackend {
 public:
  int ServerGetInfo(const std::string&, TServerInfo101& info) override {
    info = LocalServerInfo101();
    // The server argument is ignored; the answer is always this computer's.
    return net_error::kSuccess;
  }
  int ServerDiskEnum(const std::string&, std::vector<std::string>& drives) override {
    drives = LocalDriveNames();
    return net_error::kSuccess;
  }
  int ServerEnum(const std::string&, std::uint32_t, std::vector<TServerInfo101>&) override {
    // Enumeration through this backend finds no browser.
    return net_error::kNoBrowserServersFound;
  }
};

class TUnreachableNetServer final : public TNetServerBackend {
 public:
  int ServerGetInfo(const std::string&, TServerInfo101&) override { return net_error::kBadNetPath; }
  int ServerDiskEnum(const std::string&, std::vector<std::string>&) override {
    return net_error::kBadNetPath;
  }
  // Without the lab this computer is alone: no browser keeps a list for any domain.
  int ServerEnum(const std::string&, std::uint32_t, std::vector<TServerInfo101>&) override {
    return net_error::kNoBrowserServersFound;
  }
};

}  // namespace

std::shared_ptr<TNetServerBackend> LocalNetServerBackend() {
  return std::make_shared<TLocalNetServer>();
}

std::shared_ptr<TNetServerBackend> UnreachableNetServerBackend() {
  return std::make_shared<TUnreachableNetServer>();
}

int NetServerGetInfo101(std::string_view server, TServerInfo101& info) {
  // The output is reset first, so a failing backend leaves a default record rather than the
  // caller's old data.
  info = TServerInfo101{};
  // The shared pointer keeps this table alive for the whole call.
  std::shared_ptr<const TBackendTable> table = CurrentBackends();
  return table->ForComputer(server).netServer->ServerGetInfo(BareComputerName(server), info);
}

int NetServerEnum101(std::string_view domain, std::uint32_t typeMask,
                     std::vector<TServerInfo101>& servers) {
  servers.clear();
  // The lab's browsers keep the browse lists of the network.
  std::shared_ptr<const TBackendTable> table = CurrentBackends();
  int error = table->lab.netServer->ServerEnum(Trim(domain), typeMask, servers);
  // The result is sorted in CompareText order of names whatever the backend returned. stable_sort
  // keeps the backend's order for names that compare equal.
  std::stable_sort(servers.begin(), servers.end(),
                   [](const TServerInfo101& a, const TServerInfo101& b) {
                     return CompareText(a.name, b.name) < 0;
                   });
  return error;
}

int NetServerDiskEnum(std::string_view server, std::vector<std::string>& drives) {
  drives.clear();
  std::shared_ptr<const TBackendTable> table = CurrentBackends();
  return table->ForComputer(server).netServer->ServerDiskEnum(BareComputerName(server), drives);
}

}  // namespace quenlar
