/*
 * Builds a throwaway lab folder that holds lab.ini, a DEMO domain file and one INI host file for
 * each entry of kNonWmiHosts. A test builds the lab, may add or overwrite files with Write, and
 * then calls Start. Start creates a TScopedLab over the folder, and only after that are the
 * collection functions called. Host files describe a machine in sections such as [Host], [Server],
 * [OS], [Hardware], [Cluster] and [Faults], and the tests check the readers against these facts.
 */
#pragma once
// A lab with a host of every kind the non-WMI route meets: Windows NT 4.0 to 7, Windows 9x,
// clusters (a node and a virtual server), an offline host and hosts that refuse the registry,
// the administrative shares or the service manager. Tests add hosts or override files with
// Write before the first call into the lab.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../../lab/scoped_lab.h"
#include "temp_dir.h"

namespace quenlar {

// The domain names NT4SRV as its controller, which is also a host in the table below. It holds one
// group and one account that belongs to that group.
inline const char* const kNonWmiDomain =
    "[Domain]\nname = DEMO\ncontroller = NT4SRV\n\n[Group.Domain Users]\n\n"
    "[Account.jdoe]\ngroups = Domain Users\n";

// Each row pairs a host name with the full text of its host file. GONE is marked offline. REGDENY,
// SHAREDENY and SVCDENY each carry one [Faults] switch. The three cluster hosts share the cluster
// name CLU1 and one node list, and only CLUVS1 says virtual = yes. W98A and W98B use platform_id
// 400, while every other host uses 500.
inline const char* const kNonWmiHosts[][2] = {
    {"NT4SRV",
     "[Host]\nname = NT4SRV\ndomain = DEMO\naddress = 127.1.0.2\nmac = 00:A0:C9:11:22:33\n\n"
     "[Server]\nplatform_id = 500\nversion_major = 4\nversion_minor = 0\ntype = 0x0000900B\n"
     "comment = Primary controller\n\n"
     "[OS]\ncaption = Microsoft Windows NT Server\nversion = 4.0.1381\nbuild_number = 1381\n"
     "build_type = Uniprocessor Free\nservice_pack = Service Pack 6\nsystem_root = C:\\WINNT\n"
     "product_id = 51222-270-0000007-11111\nregistered_owner = Admin\n"
     "registered_organization = Demo Industries\n\n"
     "[Hardware]\nmemory_mb = 128\n\n"
     "[Processor.0]\nvendor = GenuineIntel\nidentifier = x86 Family 6 Model 5 Stepping 2\n"
     "mhz = 398\nfeature_set = 0x1FF\n\n"
     "[Disk.0]\nletter = C:\nsize_mb = 4000\nfree_mb = 1000\n\n"
     "[Adapter.0]\naddress = 127.1.0.2\nmask = 255.255.255.0\nmac = 00:A0:C9:11:22:33\n"
     "dns_host = nt4srv\ndns_domain = demo.lab\n\n"
     "[Service.Wins]\nstate = running\n\n[Service.DNS]\nstate = running\n"},
    {"W2KSRV",
     "[Host]\nname = W2KSRV\ndomain = DEMO\naddress = 127.1.0.3\nmac = 00:0C:29:00:00:03\n\n"
     "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 0\ntype = 0x00009003\n\n"
     "[OS]\ncaption = Microsoft Windows 2000 Server\nversion = 5.0.2195\nbuild_number = 2195\n"
     "build_type = Multiprocessor Free\nservice_pack = Service Pack 4\n"
     "system_root = C:\\WINNT\n\n"
     "[Hardware]\nmemory_mb = 1023\n\n"
     "[Processor.0]\nname = Pentium III\nvendor = GenuineIntel\nidentifier = x86 Family 6\n"
     "mhz = 866\n\n"
     "[Processor.1]\nname = Pentium III\nvendor = GenuineIntel\nidentifier = x86 Family 6\n"
     "mhz = 866\n\n"
     "[Disk.0]\nletter = C:\nsize_mb = 8000\nfree_mb = 8000\n\n"
     "[Service.DHCPServer]\nstate = running\n\n[Service.DNS]\nstate = paused\n\n"
     "[User]\nname = Administrator\ndomain = W2KSRV\n"},
    {"XPWS",
     "[Host]\nname = XPWS\ndomain = DEMO\naddress = 127.1.0.4\nmac = 00:15:5D:FA:8C:ED\n\n"
     "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 1\ntype = 0x00011003\n"
     "comment = Accounting\n\n"
     "[OS]\ncaption = Microsoft Windows XP Professional\nversion = 5.1.2600\n"
     "build_number = 2600\nbuild_type = Uniprocessor Free\nservice_pack = Service Pack 3\n"
     "system_root = C:\\WINDOWS\nproduct_id = 76487-OEM-0011903-00102\n"
     "registered_owner = Authorized User\nregistered_organization = Demo Industries\n\n"
     "[Hardware]\nmanufacturer = Dell Inc.\nmodel = Latitude D630\nserial = 7XK2P1J\n"
     "memory_mb = 2048\n\n"
     "[Processor.0]\nname = Intel(R) Core(TM)2 Duo CPU     T7500  @ 2.20GHz\n"
     "vendor = GenuineIntel\nidentifier = x86 Family 6 Model 15 Stepping 11\nmhz = 2194\n\n"
     "[Disk.0]\nletter = A:\ntype = nomedia\n\n"
     "[Disk.1]\nletter = C:\nsize_mb = 76308\nfree_mb = 30112\n\n"
     "[Disk.2]\nletter = D:\ntype = removable\nsize_mb = 700\nfree_mb = 0\n\n"
     "[Adapter.0]\naddress = 127.1.0.4\nmask = 255.255.255.0\nmac = 00:15:5D:FA:8C:ED\n"
     "dhcp = yes\ndns_host = xpws\ndns_domain = demo.lab\n\n"
     "[User]\nname = jdoe\ndomain = DEMO\nlogon_server = NT4SRV\n"},
    {"W2K3N1",
     "[Host]\nname = W2K3N1\ndomain = DEMO\naddress = 127.1.0.5\nmac = 00:0C:29:00:00:05\n\n"
     "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 2\n"
     "type = 0x01009003\n\n"
     "[OS]\ncaption = Microsoft(R) Windows(R) Server 2003, Enterprise Edition\n"
     "version = 5.2.3790\nbuild_number = 3790\nservice_pack = Service Pack 2\n\n"
     "[Hardware]\nmanufacturer = HP\nmodel = ProLiant DL380 G5\nserial = CZ1234\n"
     "memory_mb = 4096\n\n"
     "[Disk.0]\nletter = C:\nsize_mb = 70000\nfree_mb = 7000\n\n"
     "[Cluster]\nname = CLU1\nnodes = W2K3N1, W2K3N2\nvirtual = no\n"},
    {"W2K3N2",
     "[Host]\nname = W2K3N2\ndomain = DEMO\naddress = 127.1.0.15\n\n"
     "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 2\n"
     "type = 0x01009003\n\n"
     "[Cluster]\nname = CLU1\nnodes = W2K3N1, W2K3N2\nvirtual = no\n"},
    {"CLUVS1",
     "[Host]\nname = CLUVS1\ndomain = DEMO\naddress = 127.1.0.6\nmac = 00:0C:29:00:00:06\n\n"
     "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 2\n"
     "type = 0x01009003\n\n"
     "[Hardware]\nmanufacturer = HP\nmodel = ProLiant DL380 G5\nserial = CZ1234\n\n"
     "[Disk.0]\nletter = S:\nsize_mb = 300\nfree_mb = 299\n\n"
     "[Cluster]\nname = CLU1\nnodes = W2K3N1, W2K3N2\nvirtual = yes\n"},
    {"WIN7",
     "[Host]\nname = WIN7\ndomain = DEMO\naddress = 127.1.0.7\nmac = 00:1E:4F:AA:BB:CC\n\n"
     "[Server]\nplatform_id = 500\nversion_major = 6\nversion_minor = 1\ntype = 0x00001003\n\n"
     "[OS]\ncaption = Windows 7 Professional\nversion = 6.1.7601\nbuild_number = 7601\n"
     "build_type = Multiprocessor Free\nservice_pack = Service Pack 1\n"
     "system_root = C:\\Windows\n\n"
     "[Hardware]\nmemory_mb = 8192\narchitecture = x64\n\n"
     "[Processor.0]\nname = Intel(R) Core(TM) i5 CPU\nvendor = GenuineIntel\n"
     "identifier = Intel64 Family 6 Model 37 Stepping 5\nmhz = 3193\n\n"
     "[Disk.0]\nletter = C:\nsize_mb = 1\nfree_mb = 1\n\n"
     "[User]\nname = jdoe\ndomain = DEMO\n"},
    {"VISTA",
     "[Host]\nname = VISTA\ndomain = DEMO\naddress = 127.1.0.8\n\n"
     "[Server]\nplatform_id = 500\nversion_major = 6\nversion_minor = 0\ntype = 0x00001003\n\n"
     "[OS]\ncaption = Windows Vista (TM) Business\nversion = 6.0.6002\nbuild_number = 6002\n"},
    {"W98A",
     "[Host]\nname = W98A\ndomain = DEMO\naddress = 127.1.0.9\n\n"
     "[Server]\nplatform_id = 400\nversion_major = 4\nversion_minor = 10\ntype = 0x00000003\n"
     "\n[Hardware]\nmemory_mb = 64\n\n[Disk.0]\nletter = C:\nsize_mb = 2000\nfree_mb = 100\n\n"
     "[User]\nname = alice\ndomain = W98A\n"},
    {"W98B",
     "[Host]\nname = W98B\ndomain = DEMO\naddress = 127.1.0.10\n\n"
     "[Server]\nplatform_id = 400\nversion_major = 4\nversion_minor = 0\ntype = 0x00000001\n"},
    {"GONE",
     "[Host]\nname = GONE\ndomain = DEMO\naddress = 127.1.0.11\nonline = no\n\n"
     "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 1\ntype = 0x1003\n"},
    {"REGDENY",
     "[Host]\nname = REGDENY\ndomain = DEMO\naddress = 127.1.0.12\n\n"
     "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 1\ntype = 0x1003\n\n"
     "[User]\nname = jdoe\ndomain = DEMO\n\n[Faults]\nregistry_denied = yes\n"},
    {"SHAREDENY",
     "[Host]\nname = SHAREDENY\ndomain = DEMO\naddress = 127.1.0.13\n\n"
     "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 1\ntype = 0x1003\n\n"
     "[Disk.0]\nletter = C:\nsize_mb = 1000\nfree_mb = 10\n\n"
     "[Faults]\nadmin_share_denied = yes\n"},
    {"SVCDENY",
     "[Host]\nname = SVCDENY\ndomain = DEMO\naddress = 127.1.0.14\n\n"
     "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 2\ntype = 0x9003\n\n"
     "[Service.DNS]\nstate = running\n\n[Faults]\nservice_manager_denied = yes\n"},
};

// The host file of one of the hosts above; empty for another name.
inline std::string NonWmiHostFile(const std::string& name) {
  // The loop scans the table in order and compares names exactly, letter case included, so "xpws"
  // finds no host file here.
  for (const auto& host : kNonWmiHosts) {
    if (name == host[0]) return host[1];
  }
  // With an empty result, a test that rebuilds the host file of an unknown name gets a file
  // holding only the text it appends.
  return "";
}

// The class owns the temporary folder and, after Start, the scoped lab over it. Copying is deleted
// so that one object alone holds both.
class TNonWmiLab {
 public:
  TNonWmiLab() {
    std::filesystem::create_directories(temp_.Path() / "domains");
    std::filesystem::create_directories(temp_.Path() / "hosts");
    Write("lab.ini", "[Lab]\nformat = 1\nname = Non-WMI route\nhome_domain = DEMO\n");
    Write("domains/DEMO.ini", kNonWmiDomain);
    // Each host file is stored as hosts/<name>.ini, the same path a test overwrites when it
    // overrides a host.
    for (const auto& host : kNonWmiHosts) Write("hosts/" + std::string(host[0]) + ".ini", host[1]);
  }
  TNonWmiLab(const TNonWmiLab&) = delete;
  TNonWmiLab& operator=(const TNonWmiLab&) = delete;

  // Writes a lab file; folders on the way are made.
  void Write(const std::string& relative, const std::string& text) const {
    // The relative path is joined onto the lab folder. By the std::filesystem join rule, an
    // absolute path given here would replace the folder.
    const std::filesystem::path path = temp_.Path() / relative;
    std::filesystem::create_directories(path.parent_path());
    // Binary mode writes the text byte for byte with no newline translation, and trunc replaces
    // any earlier content, which is how a test overwrites a host file.
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << text;
  }
  // Puts the lab on the lab route; call once, after the last Write.
  void Start() { lab_ = std::make_unique<TScopedLab>(temp_.Path()); }

 private:
  // This is declared before lab_, so it is destroyed after it: the scoped lab ends before the
  // folder is removed.
  TTempDir temp_;
  // This stays null until Start is called.
  std::unique_ptr<TScopedLab> lab_;
};

}  // namespace quenlar
