/*
 * Serializes the lab model into INI text: one file per host and per domain, plus lab.ini. Each
 * file is built by a TIniWriter that appends sections and "key = value" lines in a fixed order.
 * LabHostText, LabDomainText and LabIniText only produce text; WriteLab creates the folders and
 * writes the files. Many optional facts are left out when empty, zero or equal to a default
 * checked here, so a file carries mainly the values that differ.
 */
#include "lab/lab_writer.h"

#include <fstream>

#include "lab/lab_error.h"
#include "lab/lab_ini.h"
#include "lab/lab_loader.h"
#include "lab/lab_text.h"

namespace quenlar {

namespace {

// Accumulates the text of one INI file; Take moves it out. Put always writes its line and quotes
// the value through QuoteLabValue. Text, Address, Mac, Date and List skip empty, zero or unset
// values.
class TIniWriter {
 public:
  void Section(const std::string& name) {
    // A blank line separates sections; the first section starts the text with no blank line before
    // it.
    if (!text_.empty()) text_ += '\n';
    text_ += "[" + name + "]\n";
  }
  void Put(const char* key, const std::string& value) {
    text_ += key;
    text_ += " = ";
    text_ += QuoteLabValue(value);
    text_ += '\n';
  }
  void Text(const char* key, const std::string& value) {
    if (!value.empty()) Put(key, value);
  }
  void Number(const char* key, std::int64_t value) { Put(key, std::to_string(value)); }
  void Flag(const char* key, bool value) { Put(key, value ? "yes" : "no"); }
  // Always eight upper-case hex digits, so 4096 becomes "0x00001000".
  void Hex(const char* key, std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", value);
    Put(key, buffer);
  }
  void Address(const char* key, std::uint32_t value) {
    if (value != 0) Put(key, FormatLabAddress(value));
  }
  void Mac(const char* key, std::uint64_t value) {
    if (value != 0) Put(key, FormatLabMac(value));
  }
  void Date(const char* key, const TLabDateTime& value) {
    if (value.IsSet()) Put(key, FormatLabDateTime(value));
  }
  // Items are joined with ", " into one value, so {"a", "b"} becomes "a, b"; an empty list writes
  // no line.
  void List(const char* key, const std::vector<std::string>& items) {
    if (items.empty()) return;
    std::string joined;
    for (const std::string& item : items) joined += (joined.empty() ? "" : ", ") + item;
    Put(key, joined);
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// These tables are indexed by enum value, so their order must follow the enum order. Service
// states are indexed from one, hence the minus one below.
const char* const kServiceStates[] = {"stopped", "start_pending",    "stop_pending",
                                      "running", "continue_pending", "pause_pending",
                                      "paused"};
const char* const kStartModes[] = {"boot", "system", "auto", "manual", "disabled"};
const char* const kDiskTypes[] = {"fixed", "removable", "nomedia"};
const char* const kShareTypes[] = {"disk", "printer", "ipc"};
const char* const kRights[] = {"read", "change", "full", "deny"};

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream << text;
  stream.close();
  if (!stream) throw ELabError(path, 0, "", "cannot write the file");
}

}  // namespace

std::string LabHostText(const TLabHost& host) {
  TIniWriter out;
  out.Section("Host");
  out.Put("name", host.name);
  out.Put("domain", host.domain);
  // Name, domain and address are always written, even when empty or zero, unlike most of the
  // optional facts that follow.
  out.Put("address", FormatLabAddress(host.address));
  out.Flag("online", host.online);
  out.Mac("mac", host.mac);

  out.Section("Server");
  out.Number("platform_id", host.server.platformId);
  out.Number("version_major", host.server.versionMajor);
  out.Number("version_minor", host.server.versionMinor);
  out.Hex("type", host.server.type);
  out.Text("comment", host.server.comment);

  const TLabOs& os = host.os;
  out.Section("OS");
  out.Text("caption", os.caption);
  out.Text("version", os.version);
  out.Text("build_number", os.buildNumber);
  out.Text("build_type", os.buildType);
  out.Text("service_pack", os.servicePack);
  out.Text("system_root", os.systemRoot);
  out.Text("product_id", os.productId);
  out.Text("registered_owner", os.registeredOwner);
  out.Text("registered_organization", os.registeredOrganization);
  out.Date("install_date", os.installDate);
  out.Date("last_boot", os.lastBoot);

  const TLabHardware& hardware = host.hardware;
  out.Section("Hardware");
  out.Text("manufacturer", hardware.manufacturer);
  out.Text("model", hardware.model);
  out.Text("serial", hardware.serial);
  std::vector<std::string> chassis;
  for (int value : hardware.chassis) chassis.push_back(std::to_string(value));
  out.List("chassis", chassis);
  out.Number("memory_mb", static_cast<std::int64_t>(hardware.memoryMB));
  out.Put("architecture", hardware.architecture == TLabArchitecture::X64 ? "x64" : "x86");

  for (std::size_t i = 0; i < host.processors.size(); ++i) {
    const TLabProcessor& cpu = host.processors[i];
    out.Section("Processor." + std::to_string(i));
    out.Text("name", cpu.name);
    out.Text("vendor", cpu.vendor);
    out.Text("identifier", cpu.identifier);
    out.Number("mhz", cpu.mhz);
    // feature_set is written only when it differs from kLabDefaultFeatureSet.
    if (cpu.featureSet != kLabDefaultFeatureSet) out.Hex("feature_set", cpu.featureSet);
  }
  for (std::size_t i = 0; i < host.disks.size(); ++i) {
    const TLabDisk& disk = host.disks[i];
    out.Section("Disk." + std::to_string(i));
    out.Put("letter", disk.letter);
    out.Put("type", kDiskTypes[static_cast<int>(disk.type)]);
    // A no-media disk writes no sizes.
    if (disk.type != TLabDiskType::NoMedia) {
      out.Number("size_mb", static_cast<std::int64_t>(disk.sizeMB));
      out.Number("free_mb", static_cast<std::int64_t>(disk.freeMB));
    }
    out.Text("file_system", disk.fileSystem);
    out.Text("label", disk.label);
  }
  for (std::size_t i = 0; i < host.adapters.size(); ++i) {
    const TLabAdapter& adapter = host.adapters[i];
    out.Section("Adapter." + std::to_string(i));
    out.Text("description", adapter.description);
    out.Address("address", adapter.address);
    out.Address("mask", adapter.mask);
    out.Address("gateway", adapter.gateway);
    out.Mac("mac", adapter.mac);
    out.Flag("dhcp", adapter.dhcp);
    out.Text("dns_host", adapter.dnsHost);
    out.Text("dns_domain", adapter.dnsDomain);
    out.Number("metric", adapter.metric);
  }
  for (const TLabService& service : host.services) {
    out.Section("Service." + service.name);
    // display_name is written only when it differs from the service name.
    if (service.displayName != service.name) out.Put("display_name", service.displayName);
    out.Put("state", kServiceStates[static_cast<int>(service.state) - 1]);
    out.Put("start_mode", kStartModes[static_cast<int>(service.startMode)]);
    out.Text("path", service.path);
    out.Text("account", service.account);
    out.Text("description", service.description);
  }
  // The overrides folder is the host file's folder joined with its stem plus ".d", so
  // hosts/PC1.ini gives hosts/PC1.d. Absolute share file paths are written relative to it.
  std::filesystem::path overridesDir = host.file.parent_path() / (host.file.stem().string() + ".d");
  for (const TLabShare& share : host.shares) {
    out.Section("Share." + share.name);
    out.Text("path", share.path);
    out.Text("comment", share.comment);
    out.Put("type", kShareTypes[static_cast<int>(share.type)]);
    std::vector<std::string> access;
    for (const TLabAccessEntry& entry : share.access) {
      access.push_back(entry.account + ":" + kRights[static_cast<int>(entry.right)]);
    }
    out.List("access", access);
    if (!share.files.empty()) {
      out.Put("files", share.files.is_absolute()
                           ? share.files.lexically_relative(overridesDir).generic_string()
                           : share.files.generic_string());
    }
  }
  // view is written only when it differs from the host's native view: 64 on x64 and 32 otherwise.
  int nativeView = hardware.architecture == TLabArchitecture::X64 ? 64 : 32;
  for (std::size_t i = 0; i < host.software.size(); ++i) {
    const TLabSoftware& entry = host.software[i];
    std::string section = "Software." + std::to_string(i);
    out.Section(section);
    out.Put("name", entry.name);
    out.Text("version", entry.version);
    out.Text("publisher", entry.publisher);
    out.Text("install_date", entry.installDate);
    if (entry.view != nativeView) out.Number("view", entry.view);
    // The key is written only when it differs from the default computed here. The default is the
    // entry name when IsLabSafeName accepts it with a limit of 255, else the section name such as
    // "Software.3".
    std::string defaultKey = IsLabSafeName(entry.name, 255) ? entry.name : section;
    if (entry.key != defaultKey) out.Put("key", entry.key);
  }
  // The User section appears only when at least one of its three fields is set.
  if (!host.user.name.empty() || !host.user.domain.empty() || !host.user.logonServer.empty()) {
    out.Section("User");
    out.Text("name", host.user.name);
    out.Text("domain", host.user.domain);
    out.Text("logon_server", host.user.logonServer);
  }
  if (host.cluster.member) {
    out.Section("Cluster");
    out.Put("name", host.cluster.name);
    out.List("nodes", host.cluster.nodes);
    out.Flag("virtual", host.cluster.isVirtual);
  }
  const TLabFaults& faults = host.faults;
  // A Faults section appears only when the faults differ from a default-constructed TLabFaults.
  // Inside it, false flags and zero numbers are left out.
  if (faults != TLabFaults{}) {
    out.Section("Faults");
    if (faults.adminShareDenied) out.Flag("admin_share_denied", true);
    if (faults.registryDenied) out.Flag("registry_denied", true);
    if (faults.wmiRegistryDenied) out.Flag("wmi_registry_denied", true);
    if (faults.serviceManagerDenied) out.Flag("service_manager_denied", true);
    if (faults.wmiError != 0) out.Hex("wmi_error", faults.wmiError);
    if (faults.delayMs != 0) out.Number("delay_ms", faults.delayMs);
    out.List("hostile", faults.hostile);
  }
  if (!host.overrides.regFiles.empty() || !host.overrides.wmiFiles.empty()) {
    out.Section("Overrides");
    std::vector<std::string> reg, wmi;
    // Only the file names are written, not their folders.
    for (const auto& path : host.overrides.regFiles) reg.push_back(path.filename().string());
    for (const auto& path : host.overrides.wmiFiles) wmi.push_back(path.filename().string());
    out.List("reg", reg);
    out.List("wmi", wmi);
  }
  return out.Take();
}

std::string LabDomainText(const TLabDomain& domain) {
  TIniWriter out;
  out.Section("Domain");
  out.Put("name", domain.name);
  out.Put("kind", domain.kind == TLabDomainKind::Domain ? "domain" : "workgroup");
  out.Text("dns_name", domain.dnsName);
  out.Text("controller", domain.controller);
  out.Text("comment", domain.comment);
  for (const TLabGroup& group : domain.groups) {
    out.Section("Group." + group.name);
    out.Text("comment", group.comment);
  }
  for (const TLabAccount& account : domain.accounts) {
    out.Section("Account." + account.name);
    out.Text("full_name", account.fullName);
    out.Text("description", account.description);
    out.Text("password", account.password);
    out.List("groups", account.groups);
    if (account.disabled) out.Flag("disabled", true);
  }
  return out.Take();
}

std::string LabIniText(const std::string& name, const std::string& comment,
                       const std::string& homeDomain) {
  TIniWriter out;
  out.Section("Lab");
  out.Number("format", kLabFormatVersion);
  out.Text("name", name);
  out.Text("comment", comment);
  out.Text("home_domain", homeDomain);
  return out.Take();
}

void WriteLab(const std::filesystem::path& directory, const std::string& name,
              const std::string& comment, const std::vector<TLabDomain>& domains,
              const std::vector<TLabHost>& hosts, const std::string& homeDomain) {
  // Both folders are created before any file is written. File names come from domain and host
  // names, so two entries with the same name write the same file, and the later one wins.
  std::filesystem::create_directories(directory / "domains");
  std::filesystem::create_directories(directory / "hosts");
  WriteFile(directory / "lab.ini", LabIniText(name, comment, homeDomain));
  for (const TLabDomain& domain : domains) {
    WriteFile(directory / "domains" / (domain.name + ".ini"), LabDomainText(domain));
  }
  for (const TLabHost& host : hosts) {
    WriteFile(directory / "hosts" / (host.name + ".ini"), LabHostText(host));
  }
}

}  // namespace quenlar
