#pragma once
// The facts of one lab host and one lab domain. Every view a lab host gives (WMI classes,
// registry hives, network-management answers) is derived from these facts, so the views agree;
// the overrides are the only data merged on top.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/netapi/server_values.h"

namespace quenlar {

// A local date and time as the lab files write it ("2009-03-14 10:22:05"); all zero when unset.
struct TLabDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool IsSet() const { return year != 0; }
  bool operator==(const TLabDateTime&) const = default;
};

// The level-101 server information of the network-management interface.
struct TLabServerInfo {
  int platformId = kPlatformNT;  // kPlatform*
  int versionMajor = 5;
  int versionMinor = 1;
  std::uint32_t type = 0;  // server_type bits
  std::string comment;
  bool operator==(const TLabServerInfo&) const = default;
};

struct TLabOs {
  std::string caption, version, buildNumber, buildType, servicePack, systemRoot, productId;
  std::string registeredOwner, registeredOrganization;
  TLabDateTime installDate, lastBoot;
  bool operator==(const TLabOs&) const = default;
};

enum class TLabArchitecture { X86, X64 };

struct TLabHardware {
  std::string manufacturer, model, serial;
  std::vector<int> chassis;  // SMBIOS chassis type numbers, in the enclosure's order
  std::uint64_t memoryMB = 0;
  TLabArchitecture architecture = TLabArchitecture::X86;
  bool operator==(const TLabHardware&) const = default;
};

// The feature bits Windows 7 reports for a current x86-64 processor, for facts that name none.
inline constexpr std::uint32_t kLabDefaultFeatureSet = 0x21193FFF;

struct TLabProcessor {
  std::string name, vendor, identifier;
  int mhz = 0;
  std::uint32_t featureSet = kLabDefaultFeatureSet;  // the processor key's "FeatureSet"
  bool operator==(const TLabProcessor&) const = default;
};

// Fixed: a local disk. Removable: a removable medium present. NoMedia: a drive without medium.
enum class TLabDiskType { Fixed, Removable, NoMedia };

struct TLabDisk {
  std::string letter;  // "C:"
  TLabDiskType type = TLabDiskType::Fixed;
  std::uint64_t sizeMB = 0, freeMB = 0;
  std::string fileSystem, label;
  bool operator==(const TLabDisk&) const = default;
};

struct TLabAdapter {
  std::string description;
  std::uint32_t address = 0;  // 0: no address (IP disabled)
  std::uint32_t mask = 0, gateway = 0;
  std::uint64_t mac = 0;  // first byte most significant
  bool dhcp = false;
  std::string dnsHost, dnsDomain;
  int metric = 20;
  bool operator==(const TLabAdapter&) const = default;
};

// Values as the service control manager numbers them.
enum class TLabServiceState {
  Stopped = 1,
  StartPending = 2,
  StopPending = 3,
  Running = 4,
  ContinuePending = 5,
  PausePending = 6,
  Paused = 7
};
enum class TLabStartMode { Boot = 0, System = 1, Auto = 2, Manual = 3, Disabled = 4 };

struct TLabService {
  std::string name, displayName, path, account, description;
  TLabServiceState state = TLabServiceState::Stopped;
  TLabStartMode startMode = TLabStartMode::Manual;
  bool operator==(const TLabService&) const = default;
};

enum class TLabShareType { Disk, Printer, Ipc };
enum class TLabShareRight { Read, Change, Full, Deny };

struct TLabAccessEntry {
  std::string account;  // "Everyone", "DOMAIN\name"
  TLabShareRight right = TLabShareRight::Read;
  bool operator==(const TLabAccessEntry&) const = default;
};

struct TLabShare {
  std::string name, path, comment;
  TLabShareType type = TLabShareType::Disk;
  std::vector<TLabAccessEntry> access;
  std::filesystem::path files;  // the share's directory inside the lab; empty when it has none
  bool operator==(const TLabShare&) const = default;
};

struct TLabSoftware {
  std::string key;  // the uninstall subkey name
  std::string name, version, publisher;
  std::string installDate;  // "yyyymmdd" or empty, as Windows keeps it
  int view = 32;            // 64 or 32: the registry view the entry lives in
  bool operator==(const TLabSoftware&) const = default;
};

struct TLabUser {
  std::string name, domain, logonServer;  // name empty: nobody is logged on
  bool operator==(const TLabUser&) const = default;
};

struct TLabCluster {
  bool member = false;  // false: the host is not part of a cluster
  std::string name;
  std::vector<std::string> nodes;
  bool isVirtual = false;  // a virtual server of the cluster, not one of its nodes
  bool operator==(const TLabCluster&) const = default;
};

struct TLabFaults {
  bool adminShareDenied = false, registryDenied = false, serviceManagerDenied = false;
  // WMI's registry provider refuses every read (5), whatever the remote registry does.
  bool wmiRegistryDenied = false;
  std::uint32_t wmiError = 0;  // an HRESULT every WMI connection fails with; 0: none
  int delayMs = 0;             // added to every call the host answers
  std::vector<std::string> hostile;
  bool Hostile(std::string_view flag) const;
  bool operator==(const TLabFaults&) const = default;
};

// A WMI property of an override instance. Values are kept as written, checked against the type.
struct TLabWmiProperty {
  std::string name;
  int cimType = 8;  // CIM type numbers as WMI numbers them (8 string, 19 uint32, ...)
  bool isArray = false;
  bool isNull = false;
  std::vector<std::string> values;  // one for a scalar, the elements of an array
  bool operator==(const TLabWmiProperty&) const = default;
};

struct TLabWmiInstance {
  std::string className;
  std::vector<TLabWmiProperty> properties;
  bool remove = false;  // "[-Class]": takes the matching instances away
  bool operator==(const TLabWmiInstance&) const = default;
};

struct TLabOverrides {
  std::vector<std::filesystem::path> regFiles;  // .reg files merged over the derived hives
  std::vector<std::filesystem::path> wmiFiles;
  std::vector<TLabWmiInstance> wmiInstances;  // read from wmiFiles, in file order
  bool operator==(const TLabOverrides&) const = default;
};

struct TLabHost {
  std::filesystem::path file;  // the host's file; its overrides live in "<NAME>.d" beside it
  std::string name, domain;
  std::uint32_t address = 0;
  bool online = true;
  std::uint64_t mac = 0;
  TLabServerInfo server;
  TLabOs os;
  TLabHardware hardware;
  std::vector<TLabProcessor> processors;
  std::vector<TLabDisk> disks;
  std::vector<TLabAdapter> adapters;
  std::vector<TLabService> services;
  std::vector<TLabShare> shares;
  std::vector<TLabSoftware> software;
  TLabUser user;
  TLabCluster cluster;
  TLabFaults faults;
  TLabOverrides overrides;
  bool operator==(const TLabHost&) const = default;
};

struct TLabGroup {
  std::string name, comment;
  bool operator==(const TLabGroup&) const = default;
};

struct TLabAccount {
  std::string name, fullName, description;
  std::string password;  // lab-only credential for simulated network logons
  std::vector<std::string> groups;
  bool disabled = false;
  bool operator==(const TLabAccount&) const = default;
};

enum class TLabDomainKind { Domain, Workgroup };

struct TLabDomain {
  std::filesystem::path file;
  std::string name, dnsName, controller, comment;
  TLabDomainKind kind = TLabDomainKind::Domain;
  std::vector<TLabGroup> groups;
  std::vector<TLabAccount> accounts;
  std::vector<std::string> members;  // the lab hosts naming this domain, sorted; set by the lab
  bool operator==(const TLabDomain&) const = default;
};

}  // namespace quenlar
