/*
 * Turns the key-value fields of each host-file section into the lab model's structs, checking
 * values as it reads. Every reader pulls typed values through TLabFields and reports a bad value
 * with fields.Fail against the key it came from, so each message names the offending key. The
 * file-private helpers add address, date-time and computer-name checks on top of TLabFields' plain
 * text reads. Each reader fills only the struct it is handed, so the caller decides which sections
 * are read and in what order.
 */
#include <string>

#include "lab/host_sections.h"
#include "lab/lab_error.h"
#include "lab/lab_limits.h"
#include "lab/lab_text.h"

namespace quenlar {

namespace {

// Reads a dotted address with its text capped at 64 characters. An absent or empty value yields 0,
// and a required key that is absent is reported as missing before the text is read.
std::uint32_t AddressField(TLabFields& fields, std::string_view key, bool required) {
  if (required && !fields.Has(key)) fields.Fail(key, "missing");
  std::string text = fields.Text(key, 64);
  if (text.empty()) return 0;
  std::uint32_t address = 0;
  if (!ParseLabAddress(text, address))
    fields.Fail(key, "not a dotted address: " + EchoLabValue(text));
  return address;
}

// An absent or empty value leaves the default-constructed TLabDateTime; only non-empty text that
// fails to parse is reported.
TLabDateTime DateTimeField(TLabFields& fields, std::string_view key) {
  std::string text = fields.Text(key, 64);
  TLabDateTime value;
  if (!text.empty() && !ParseLabDateTime(text, value)) {
    fields.Fail(key, "not a date-time \"yyyy-mm-dd hh:nn:ss\": " + EchoLabValue(text));
  }
  return value;
}

// A required key goes through RequiredText and an optional one through Text. Either way an empty
// result skips the name check, so an optional name may be left blank.
std::string ComputerNameField(TLabFields& fields, std::string_view key, bool required) {
  std::string name = required ? fields.RequiredText(key, 64) : fields.Text(key, 64);
  if (!name.empty() && !IsLabComputerName(name)) {
    fields.Fail(key, EchoLabValue(name) + " is not a computer name (1 to 15 of A-Z, 0-9, - and _)");
  }
  return name;
}

}  // namespace

// Exposes the same address rules to the section readers in the other host-reader files.
std::uint32_t LabAddressField(TLabFields& fields, std::string_view key, bool required) {
  return AddressField(fields, key, required);
}

std::uint64_t LabMacField(TLabFields& fields, std::string_view key) {
  std::string text = fields.Text(key, 64);
  std::uint64_t mac = 0;
  if (!text.empty() && !ParseLabMac(text, mac)) {
    fields.Fail(key, "not a MAC address \"00:1A:2B:3C:4D:5E\": " + EchoLabValue(text));
  }
  return mac;
}

void ReadHostSection(TLabFields& fields, TLabHost& host) {
  host.name = ComputerNameField(fields, "name", true);
  host.domain = ComputerNameField(fields, "domain", true);
  host.address = AddressField(fields, "address", true);
  // Runs on whatever AddressField returned, including the 0 that a missing or empty address reads
  // as.
  if (!IsLabHostAddress(host.address)) {
    fields.Fail("address", FormatLabAddress(host.address) +
                               " is not a lab address (127.0.0.0/8 without 127.0.0.1, "
                               "not ending in .0 or .255)");
  }
  // A host is online unless the file says otherwise.
  host.online = fields.Flag("online", true);
  host.mac = LabMacField(fields, "mac");
}

void ReadServerSection(TLabFields& fields, TLabServerInfo& server) {
  // The 0 to 999 range comes first, and the test below narrows it to the whole hundreds from 300
  // to 700. For example, 450 fails the remainder test, while 200 and 800 fail the bounds.
  server.platformId = static_cast<int>(fields.RequiredInteger("platform_id", 0, 999));
  if (server.platformId % 100 != 0 || server.platformId < 300 || server.platformId > 700) {
    fields.Fail("platform_id", "must be 300, 400, 500, 600 or 700");
  }
  server.versionMajor = static_cast<int>(fields.RequiredInteger("version_major", 0, 255));
  server.versionMinor = static_cast<int>(fields.RequiredInteger("version_minor", 0, 255));
  // The explicit presence check makes type required, since Bits32 alone would fall back to 0 for
  // an absent key.
  if (!fields.Has("type")) fields.Fail("type", "missing");
  server.type = fields.Bits32("type", 0);
  server.comment = fields.Text("comment", 256);
}

void ReadOsSection(TLabFields& fields, TLabOs& os) {
  os.caption = fields.Text("caption");
  os.version = fields.Text("version");
  os.buildNumber = fields.Text("build_number");
  os.buildType = fields.Text("build_type");
  os.servicePack = fields.Text("service_pack");
  os.systemRoot = fields.Text("system_root", 260);
  os.productId = fields.Text("product_id");
  os.registeredOwner = fields.Text("registered_owner");
  os.registeredOrganization = fields.Text("registered_organization");
  os.installDate = DateTimeField(fields, "install_date");
  os.lastBoot = DateTimeField(fields, "last_boot");
}

void ReadHardwareSection(TLabFields& fields, TLabHardware& hardware) {
  hardware.manufacturer = fields.Text("manufacturer");
  hardware.model = fields.Text("model");
  hardware.serial = fields.Text("serial");
  // Every chassis entry must parse as a whole number from 1 to 255; an absent or empty list leaves
  // chassis empty.
  for (const std::string& item : fields.List("chassis")) {
    std::int64_t value = 0;
    if (!ParseLabInteger(item, value) || value < 1 || value > 255) {
      fields.Fail("chassis", EchoLabValue(item) + " is not a chassis type number from 1 to 255");
    }
    hardware.chassis.push_back(static_cast<int>(value));
  }
  // Absent memory reads as 0, and the upper bound is kLabMaxMemoryMB.
  hardware.memoryMB =
      static_cast<std::uint64_t>(fields.Integer("memory_mb", 0, kLabMaxMemoryMB, 0));
  // Choice gives the index in the option list, with 0 as the default. Only "x64" (index 1) selects
  // X64, so an absent key means x86.
  hardware.architecture = fields.Choice("architecture", {"x86", "x64"}, 0) == 1
                              ? TLabArchitecture::X64
                              : TLabArchitecture::X86;
}

void ReadUserSection(TLabFields& fields, TLabUser& user) {
  user.name = fields.Text("name", kLabMaxKeyChars);
  // The user name is optional; only a non-empty name is put through IsLabSafeName.
  if (!user.name.empty() && !IsLabSafeName(user.name, kLabMaxKeyChars)) {
    fields.Fail("name", "unsafe user name (control characters, slashes or \"..\")");
  }
  user.domain = ComputerNameField(fields, "domain", false);
  user.logonServer = ComputerNameField(fields, "logon_server", false);
}

void ReadClusterSection(TLabFields& fields, TLabCluster& cluster) {
  // Reading this section at all marks the host as a cluster member.
  cluster.member = true;
  cluster.name = ComputerNameField(fields, "name", true);
  cluster.nodes = fields.List("nodes");
  // An empty list and an over-long list are each reported, and every node must be a computer name.
  // Whether the nodes are lab hosts is left to the loader.
  if (cluster.nodes.empty()) fields.Fail("nodes", "missing or empty");
  if (cluster.nodes.size() > kLabMaxClusterNodes) {
    fields.Fail("nodes", "more than " + std::to_string(kLabMaxClusterNodes) + " nodes");
  }
  for (const std::string& node : cluster.nodes) {
    if (!IsLabComputerName(node))
      fields.Fail("nodes", EchoLabValue(node) + " is not a computer name");
  }
  cluster.isVirtual = fields.Flag("virtual", false);
}

void ReadFaultsSection(TLabFields& fields, TLabFaults& faults) {
  // Every access fault defaults to off, wmi_error to 0, and the delay to 0 ms, capped at
  // kLabMaxDelayMs.
  faults.adminShareDenied = fields.Flag("admin_share_denied", false);
  faults.registryDenied = fields.Flag("registry_denied", false);
  faults.wmiRegistryDenied = fields.Flag("wmi_registry_denied", false);
  faults.serviceManagerDenied = fields.Flag("service_manager_denied", false);
  faults.wmiError = fields.Bits32("wmi_error", 0);
  faults.delayMs = static_cast<int>(fields.Integer("delay_ms", 0, kLabMaxDelayMs, 0));
  faults.hostile = fields.List("hostile");
  // A hostile flag must be at most 64 characters of ASCII letters, digits, '-' and '_'. plain
  // starts from the length test, and any other character turns it false for good. For example,
  // "slow-names" passes while "a b" fails on the space.
  for (const std::string& flag : faults.hostile) {
    bool plain = flag.size() <= 64;
    for (char c : flag) {
      plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_');
    }
    if (!plain) fields.Fail("hostile", EchoLabValue(flag) + " is not a flag (A-Z, 0-9, - and _)");
  }
}

}  // namespace quenlar
