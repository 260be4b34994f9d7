#pragma once
// The collection without WMI: the machine-information record filled from the remote registry,
// the network-management functions, the service control manager, name resolution, ARP and the
// NetBIOS name table. The cluster step also runs on the WMI route.
//
// The readers take the computer name as given to Connect ("NAME", "\\NAME", or this computer)
// and raise on the failures their comments name; the steps report and re-raise (or swallow)
// as the collection manager expects of them.
#include <cstdint>
#include <string>
#include <vector>

#include "collect/collection_target.h"
#include "collect/steps/net_error_text.h"
#include "collect/steps/nonwmi_records.h"
#include "platform/netapi/server_info.h"
#include "util/exception.h"

namespace quenlar {

QUENLAR_DECLARE_EXCEPTION(ENetInfoError, Exception);
QUENLAR_DECLARE_EXCEPTION(EOSInfoError, Exception);

// Steps. Each reports its start at level 7 with ProcName "TCollectionManager.<step>"; a step
// that completes its read sets Rec.IsOnline and Rec.LastOnline.
void NonWMI_User(TCollectionTarget& target);         // reports at 6 and re-raises
void NonWMI_MachineInfo(TCollectionTarget& target);  // runs NonWMI_User first; re-raises
void NonWMI_ClusterInfo(TCollectionTarget& target);  // never raises

// Server information (level 101). Raises "ZWNetServerGetInfo : <system message>".
TServerInfo101 ZWNetServerGetInfo(const std::string& name);
// The same for AddUNCPrefix(name); raises "NetServerGetInfo failed: <NetErrorText>".
TServerInfo101 GetServerInfo(const std::string& name);
// The server's drive names ("C:"). Raises "ZWNetServerDiskEnum : <system message>".
std::vector<std::string> ZWNetServerDiskEnum(const std::string& name);

// The logged-on user: on NT from the Winlogon key and the users hive's volatile environments,
// otherwise from the NetBIOS name table. Never raises for an unreachable registry: the user is
// then not logged on.
TLogonInfoRec GetLogonInfo(const std::string& name, bool isNT);
// The user name the computer's messenger names (<03>) register; empty when only the computer's
// own name is registered or the table cannot be read.
std::string GetNbtstatUserName(const std::string& name);

// TCP/IP settings, server roles, address and MAC. Raises ENetInfoError when the registry cannot
// be reached or read, Exception with the resolver's text when the name does not resolve.
TTcpipRec GetTcpipInfo(const std::string& name);
// True only when the service is running; false when the manager or the service cannot be opened.
bool IsServiceRunning(const std::string& name, const std::string& service);
// True with the first address in dotted decimal in `text`, or false with the error text.
bool ResolveHostAddress(const std::string& name, std::string& text);

// Version, registration and cluster membership. Raises EOSInfoError when the registry cannot be
// reached, and GetServerInfo's errors.
TOSInfo GetOSInfo(const std::string& name);
// The processor keys; none when the registry cannot be reached.
TProcessorInfo GetProcessorInfo(const std::string& name);
// The hardware monitor's memory figures with the physical memory of the resource map.
// Raises what GetPhysicalMemoryMB raises.
TMemoryInfo GetMemoryInfo(const std::string& name);
// The hardware monitor's raw values (byte counts and the load); all 0 without the monitor.
TMemoryInfo ReadMonitorMemory(const std::string& name);
// The end of the highest memory range of the physical-memory resource map, in megabytes.
// Raises Exception when the registry cannot be reached, ERegistryException when the list is
// longer than 1024 bytes or not binary.
std::int32_t GetPhysicalMemoryMB(const std::string& name);
// The resource-list scan GetPhysicalMemoryMB applies to the bytes it read.
std::uint32_t HighestMemoryEnd(const std::vector<std::uint8_t>& resourceList);
// Every drive the server lists, with its space read through the administrative share \\NAME\X$\;
// a drive whose space cannot be read is removable with 100 % free of 0 MB. Raises
// ZWNetServerDiskEnum's errors.
TDiskList GetDiskInfo(const std::string& name);

}  // namespace quenlar
