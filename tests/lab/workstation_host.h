#pragma once
// The host file of a Windows 7 workstation of the lab domain DEMO that every collection step can
// read whole: hardware, a disk, an adapter (its MAC ends in the address's last number), two
// software titles (the second "<NAME> Tools"), optionally a logged-on user, then `extra`
// sections (faults, overrides).
#include <cstdio>
#include <string>

namespace quenlar {

inline std::string WorkstationHost(const std::string& name, const std::string& address,
                                   bool online = true, const std::string& user = "",
                                   const std::string& extra = "") {
  char mac[32];
  std::snprintf(mac, sizeof mac, "00:1A:2B:3C:4D:%02X",
                std::stoi(address.substr(address.rfind('.') + 1)));
  return "[Host]\nname = " + name + "\ndomain = DEMO\naddress = " + address +
         "\nonline = " + (online ? "yes" : "no") +
         "\n\n[Server]\nplatform_id = 500\nversion_major = 6\nversion_minor = 1\n"
         "type = 0x1003\n\n[Os]\ncaption = Microsoft Windows 7 Professional\n"
         "version = 6.1.7601\nbuild_number = 7601\n\n[Hardware]\nmanufacturer = Dell Inc.\n"
         "model = OptiPlex 780\nmemory_mb = 4096\nchassis = 3\n\n[Processor.0]\nname = Core 2\n"
         "vendor = GenuineIntel\nidentifier = x86 Family 6 Model 23 Stepping 10\nmhz = 2933\n\n"
         "[Disk.0]\nletter = C:\nsize_mb = 80000\nfree_mb = 20000\nfile_system = NTFS\n\n"
         "[Adapter.0]\naddress = " +
         address + "\nmask = 255.255.255.0\nmac = " + mac +
         "\n\n[Software.0]\nname = Adobe Reader 9\n\n[Software.1]\nname = " + name + " Tools\n\n" +
         (user.empty() ? "" : "[User]\nname = " + user + "\ndomain = DEMO\n\n") + extra;
}

}  // namespace quenlar
