#pragma once
// The fixture lab with a few more hosts, on the lab route with the real lab backends,
// for the calls a lab host answers besides WMI and the registry:
//   PC1  DEMO  127.1.0.2  online controller, MAC 00:1A:2B:3C:4D:5E, no disks
//   PC2  DEMO  127.1.0.3  offline, MAC 00:1A:2B:3C:4D:5F
//   PC3  DEMO  127.1.0.4  online workstation with disks A: C: D: and services Spooler (running),
//                         DNS (stopped), Browser (paused); a node of cluster CL1
//   PC4  DEMO  127.1.0.5  online server without MAC that denies its admin shares and its
//                         service manager
//   WS1  WORK  127.2.0.2  online workstation of a workgroup
#include <memory>
#include <string>

#include "lab_fixture.h"
#include "platform/netapi/net_server_backend.h"
#include "platform/network/arp_backend.h"
#include "platform/network/icmp_echo_backend.h"
#include "platform/network/name_resolver_backend.h"
#include "platform/services/service_manager_backend.h"
#include "scoped_lab.h"

namespace quenlar {

inline const char* const kCallsHost3 =
    "[Host]\nname = PC3\ndomain = DEMO\naddress = 127.1.0.4\n\n"
    "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 1\ntype = 0x1003\n"
    "comment = Accounting\n\n"
    "[Disk.0]\nletter = A:\ntype = nomedia\n\n"
    "[Disk.1]\nletter = C:\nsize_mb = 40000\nfree_mb = 1000\nfile_system = NTFS\n\n"
    "[Disk.2]\nletter = D:\ntype = removable\nsize_mb = 100\nfree_mb = 10\n\n"
    "[Service.Spooler]\nstate = running\npath = C:\\WINDOWS\\system32\\spoolsv.exe\n\n"
    "[Service.DNS]\nstate = stopped\n\n"
    "[Service.Browser]\nstate = paused\npath = C:\\WINDOWS\\system32\\svchost.exe -k netsvcs\n\n"
    "[Cluster]\nname = CL1\nnodes = PC3\n";

inline const char* const kCallsHost4 =
    "[Host]\nname = PC4\ndomain = DEMO\naddress = 127.1.0.5\n\n"
    "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 2\ntype = 0x9003\n\n"
    "[Disk.0]\nletter = C:\nsize_mb = 1000\nfree_mb = 10\n\n"
    "[Service.Spooler]\nstate = running\n\n"
    "[Faults]\nadmin_share_denied = yes\nservice_manager_denied = yes\n";

inline const char* const kCallsWorkgroupHost =
    "[Host]\nname = WS1\ndomain = WORK\naddress = 127.2.0.2\n\n"
    "[Server]\nplatform_id = 500\nversion_major = 6\nversion_minor = 1\ntype = 0x1003\n";

class TLabCallsLab {
 public:
  // `labIni` replaces the fixture's lab.ini when given.
  explicit TLabCallsLab(const std::string& labIni = "[Lab]\nformat = 1\nhome_domain = demo\n") {
    fixture_.Write("lab.ini", labIni);
    fixture_.Write("hosts/PC2.ini",
                   "[Host]\nname = PC2\ndomain = DEMO\naddress = 127.1.0.3\nonline = no\n"
                   "mac = 00:1A:2B:3C:4D:5F\n\n[Server]\nplatform_id = 500\nversion_major = 6\n"
                   "version_minor = 1\ntype = 0x1003\n");
    fixture_.Write("hosts/PC3.ini", kCallsHost3);
    fixture_.Write("hosts/PC4.ini", kCallsHost4);
    fixture_.Write("hosts/WS1.ini", kCallsWorkgroupHost);
    fixture_.Write("domains/WORK.ini", "[Domain]\nname = WORK\nkind = workgroup\n");
    lab_ = std::make_unique<TScopedLab>(fixture_.Dir());
  }
  TLabCallsLab(const TLabCallsLab&) = delete;
  TLabCallsLab& operator=(const TLabCallsLab&) = delete;

  const std::shared_ptr<TLabNetwork>& Network() const { return lab_->Network(); }
  // The lab's backends, one per facility.
  const TRouteBackends& Route() const { return lab_->Route(); }

 private:
  TLabFixture fixture_;
  std::unique_ptr<TScopedLab> lab_;
};

}  // namespace quenlar
