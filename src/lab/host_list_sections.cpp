// The sections a host has several of: processors, disks, adapters, services, shares, software.
#include <system_error>

#include "lab/host_sections.h"
#include "lab/lab_error.h"
#include "lab/lab_limits.h"
#include "lab/lab_text.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// The upper bound for size_mb and free_mb is 2^40 megabytes, which fits std::int64_t and the
// std::uint64_t it is cast to.
constexpr std::int64_t kMaxMegabytes = 1LL << 40;

// A relative path of safe names that exists as a directory inside `root`, reached without
// symbolic links, so nothing derived from it can lead outside the lab.
std::filesystem::path ContainedDirectory(TLabFields& fields, std::string_view key,
                                         const std::filesystem::path& root,
                                         const std::string& text) {
  std::filesystem::path relative(text);
  // An empty or absolute path is refused before any component is walked.
  if (relative.is_absolute() || relative.empty()) {
    fields.Fail(key, "must be a relative path inside the host's overrides folder");
  }
  std::filesystem::path current = root;
  std::error_code error;
  // symlink_status does not follow links, so a root that is itself a link is caught. A missing
  // root is not a link; it is caught at the first component instead.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) {
    fields.Fail(key, "the host's overrides folder is a symbolic link");
  }
  // Each component is stat'ed without following links, so a link at any depth is refused, not only
  // the last. For example, "data/logs" needs both root/data and root/data/logs to be real
  // directories. A "." component is refused by name.
  for (const auto& part : relative) {
    std::string name = part.string();
    if (!IsLabSafeName(name, kLabMaxKeyChars) || name == ".") {
      fields.Fail(key, "unsafe path component " + EchoLabValue(name));
    }
    current /= part;
    auto status = std::filesystem::symlink_status(current, error);
    if (error || !std::filesystem::is_directory(status)) {
      fields.Fail(key, "\"" + current.string() + "\" is not a directory (links are refused)");
    }
  }
  return current;
}

}  // namespace

TLabProcessor ReadProcessorSection(TLabFields& fields) {
  TLabProcessor processor;
  processor.name = fields.Text("name");
  processor.vendor = fields.Text("vendor");
  processor.identifier = fields.Text("identifier");
  processor.mhz = static_cast<int>(fields.Integer("mhz", 0, 100000, 0));
  processor.featureSet = fields.Bits32("feature_set", kLabDefaultFeatureSet);
  return processor;
}

TLabDisk ReadDiskSection(TLabFields& fields) {
  TLabDisk disk;
  disk.letter = fields.RequiredText("letter", 8);
  // Accepts exactly one letter and a colon. The letter is upper-cased before the range test, so
  // "d:" passes and is stored as "D:", while "D" and "DD:" fail.
  if (disk.letter.size() != 2 || disk.letter[1] != ':' ||
      UpperCase(disk.letter.substr(0, 1))[0] < 'A' ||
      UpperCase(disk.letter.substr(0, 1))[0] > 'Z') {
    fields.Fail("letter", EchoLabValue(disk.letter) + " is not a drive such as C:");
  }
  disk.letter = UpperCase(disk.letter);
  disk.type =
      static_cast<TLabDiskType>(fields.Choice("type", {"fixed", "removable", "nomedia"}, 0));
  disk.sizeMB = static_cast<std::uint64_t>(fields.Integer("size_mb", 0, kMaxMegabytes, 0));
  disk.freeMB = static_cast<std::uint64_t>(fields.Integer("free_mb", 0, kMaxMegabytes, 0));
  // A missing free_mb reads as 0, so it can only fail when given.
  if (disk.freeMB > disk.sizeMB) fields.Fail("free_mb", "larger than size_mb");
  // Together with the check above, a nomedia drive can only have free_mb 0.
  if (disk.type == TLabDiskType::NoMedia && disk.sizeMB != 0) {
    fields.Fail("size_mb", "a drive without medium has no size");
  }
  disk.fileSystem = fields.Text("file_system", 32);
  disk.label = fields.Text("label", 32);
  return disk;
}

TLabAdapter ReadAdapterSection(TLabFields& fields) {
  TLabAdapter adapter;
  adapter.description = fields.Text("description");
  adapter.address = LabAddressField(fields, "address", false);
  // An address of 0 means none was given and is allowed; any other value must be a lab host
  // address.
  if (adapter.address != 0 && !IsLabHostAddress(adapter.address)) {
    fields.Fail("address", FormatLabAddress(adapter.address) + " is not a lab address");
  }
  adapter.mask = LabAddressField(fields, "mask", false);
  adapter.gateway = LabAddressField(fields, "gateway", false);
  if (adapter.gateway != 0 && !IsLabLoopback(adapter.gateway)) {
    fields.Fail("gateway", FormatLabAddress(adapter.gateway) + " is outside 127.0.0.0/8");
  }
  adapter.mac = LabMacField(fields, "mac");
  adapter.dhcp = fields.Flag("dhcp", false);
  adapter.dnsHost = fields.Text("dns_host", 255);
  adapter.dnsDomain = fields.Text("dns_domain", 255);
  adapter.metric = static_cast<int>(fields.Integer("metric", 0, 9999, 20));
  return adapter;
}

TLabService ReadServiceSection(TLabFields& fields, const std::string& name) {
  TLabService service;
  service.name = name;
  // Without display_name the section's name is shown, so [Service.Spooler] displays as Spooler.
  service.displayName = fields.Has("display_name") ? fields.Text("display_name", 256) : name;
  // The choice index is shifted by one, so stopped, the default, is cast from 1 and paused from 7.
  service.state = static_cast<TLabServiceState>(
      1 + fields.Choice("state",
                        {"stopped", "start_pending", "stop_pending", "running", "continue_pending",
                         "pause_pending", "paused"},
                        0));
  // Index 3, manual, is the default.
  service.startMode = static_cast<TLabStartMode>(
      fields.Choice("start_mode", {"boot", "system", "auto", "manual", "disabled"}, 3));
  service.path = fields.Text("path");
  service.account = fields.Text("account", 256);
  service.description = fields.Text("description");
  return service;
}

TLabShare ReadShareSection(TLabFields& fields, const std::string& name,
                           const TLabHostReadContext& context) {
  TLabShare share;
  share.name = name;
  // The name is the section suffix; more than 80 characters or any of []:|<>+=;,?*" is refused.
  if (name.size() > 80 || name.find_first_of("[]:|<>+=;,?*\"") != std::string::npos) {
    fields.Fail("name", EchoLabValue(name) + " is not a share name");
  }
  share.path = fields.Text("path", 260);
  share.comment = fields.Text("comment", 256);
  share.type = static_cast<TLabShareType>(fields.Choice("type", {"disk", "printer", "ipc"}, 0));
  for (const std::string& item : fields.List("access")) {
    // Splits at the last colon, so the account may hold colons: "DOM:user:read" gives account
    // "DOM:user" and right "read".
    std::size_t colon = item.rfind(':');
    if (colon == std::string::npos)
      fields.Fail("access", EchoLabValue(item) + " is not account:right");
    TLabAccessEntry entry;
    entry.account = Trim(item.substr(0, colon));
    std::string right = Trim(item.substr(colon + 1));
    if (entry.account.empty() || entry.account.find('/') != std::string::npos ||
        entry.account.find("..") != std::string::npos) {
      fields.Fail("access", EchoLabValue(item) + " names no valid account");
    }
    // Rights match ignoring case. Each item adds one entry in list order, and repeated accounts
    // are kept.
    if (SameText(right, "read")) {
      entry.right = TLabShareRight::Read;
    } else if (SameText(right, "change")) {
      entry.right = TLabShareRight::Change;
    } else if (SameText(right, "full")) {
      entry.right = TLabShareRight::Full;
    } else if (SameText(right, "deny")) {
      entry.right = TLabShareRight::Deny;
    } else {
      fields.Fail("access", EchoLabValue(right) + " is not read, change, full or deny");
    }
    share.access.push_back(std::move(entry));
  }
  std::string files = fields.Text("files", 260);
  // The files folder is resolved only when given, and always relative to the host's overrides
  // folder.
  if (!files.empty())
    share.files = ContainedDirectory(fields, "files", context.overridesDir, files);
  return share;
}

TLabSoftware ReadSoftwareSection(TLabFields& fields) {
  TLabSoftware entry;
  entry.name = fields.Text("name");
  entry.version = fields.Text("version", 256);
  entry.publisher = fields.Text("publisher", 256);
  entry.installDate = fields.Text("install_date", 16);
  // A yyyymmdd value is rebuilt as "yyyy-mm-dd 00:00:00" so that ParseLabDateTime checks it as a
  // calendar date.
  if (!entry.installDate.empty()) {
    TLabDateTime check;
    const std::string& d = entry.installDate;
    if (d.size() != 8 ||
        !ParseLabDateTime(
            d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + " 00:00:00", check)) {
      fields.Fail("install_date", EchoLabValue(d) + " is not a date yyyymmdd");
    }
  }
  // A view of 0 marks an unset view, which ResolveSoftware later replaces with the host's native
  // one.
  entry.view = 0;
  if (fields.Has("view")) entry.view = fields.Choice("view", {"64", "32"}, 0) == 0 ? 64 : 32;
  // An empty key is left for the host reader to derive from the name or the section number.
  entry.key = fields.Text("key", 255);
  if (!entry.key.empty() && !IsLabSafeName(entry.key, 255)) {
    fields.Fail("key", "unsafe key name (control characters, slashes or \"..\")");
  }
  return entry;
}

}  // namespace quenlar
