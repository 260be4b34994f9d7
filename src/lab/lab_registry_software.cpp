// Uninstall entries and the logged-on user of a lab host's hives.
#include "lab/lab_registry_derive.h"
#include "lab/lab_registry_values.h"
#include "platform/registry/key_path.h"

namespace quenlar {

namespace {

const char* const kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char* const kUninstall32 =
    "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Creates each missing key along the path below root and returns the deepest one, so callers can
// write values without checking that parents exist.
THiveKey& Key(THiveKey& root, std::string_view path) {
  return root.Create(SplitKeyPath(path));
}

// 32-bit FNV-1a over the bytes of text. A different seed gives an unrelated hash of the same text,
// which the callers use to draw several independent numbers from one string.
std::uint32_t Fnv1a(std::string_view text, std::uint32_t seed = 2166136261u) {
  std::uint32_t hash = seed;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

// Writes value as exactly digits uppercase hex digits, most significant first. Higher bits are
// dropped, so Hex(0x1ABCD, 4) gives "ABCD".
std::string Hex(std::uint32_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    text[static_cast<std::size_t>(i)] = kDigits[value & 15];
  return text;
}

// The user's domain: the named one, or the host itself for a local account.
std::string UserDomain(const TLabHost& host) {
  return host.user.domain.empty() ? host.name : host.user.domain;
}

}  // namespace

std::string LabUserSid(const TLabHost& host) {
  // Accounts of one domain share the domain's part of the SID, as in Windows.
  const std::string domain = FoldRegName(UserDomain(host));
  // The three domain numbers come from seeds 1, 2 and 3 of the folded domain. The last part is
  // 1000 plus the user-name hash modulo 9000, so it always falls in 1000 to 9999.
  return "S-1-5-21-" + std::to_string(Fnv1a(domain, 1)) + "-" + std::to_string(Fnv1a(domain, 2)) +
         "-" + std::to_string(Fnv1a(domain, 3)) + "-" +
         std::to_string(1000 + Fnv1a(FoldRegName(host.user.name)) % 9000);
}

std::string LabAdapterGuid(const TLabHost& host, std::size_t index) {
  // The GUID depends only on the host name and adapter index. The seed "<folded name>#0" is hashed
  // with seeds 11 to 14, and the four words fill the 8-4-4-4-12 hex groups inside braces.
  const std::string seed = FoldRegName(host.name) + "#" + std::to_string(index);
  const std::uint32_t a = Fnv1a(seed, 11), b = Fnv1a(seed, 12), c = Fnv1a(seed, 13),
                      d = Fnv1a(seed, 14);
  return "{" + Hex(a, 8) + "-" + Hex(b >> 16, 4) + "-" + Hex(b & 0xFFFF, 4) + "-" +
         Hex(c >> 16, 4) + "-" + Hex(c & 0xFFFF, 4) + Hex(d, 8) + "}";
}

void DeriveSoftwareKeys(const TLabHost& host, THiveKey& machine) {
  const bool x64 = host.hardware.architecture == TLabArchitecture::X64;
  THiveKey& native = Key(machine, kUninstall);
  // A 64-bit Windows keeps 32-bit programs apart, and has the key even when it is empty.
  THiveKey* wow = x64 ? &Key(machine, kUninstall32) : nullptr;
  for (const TLabSoftware& software : host.software) {
    // On a 32-bit host wow is null, so entries whose view is 32 land in the native list too.
    THiveKey& list = wow != nullptr && software.view == 32 ? *wow : native;
    THiveKey& key = list.AddChild(software.key);
    key.SetValue("DisplayName", LabRegString(software.name));
    if (!software.version.empty()) key.SetValue("DisplayVersion", LabRegString(software.version));
    if (!software.publisher.empty()) key.SetValue("Publisher", LabRegString(software.publisher));
    if (!software.installDate.empty()) {
      key.SetValue("InstallDate", LabRegString(software.installDate));
    }
  }
}

void DeriveUserKeys(const TLabHost& host, THiveKey& machine, THiveKey& users) {
  // The Winlogon key is created even when no user is logged on; only its two values depend on a
  // user.
  THiveKey& winlogon = Key(machine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon");
  for (const char* sid : {".DEFAULT", "S-1-5-18", "S-1-5-19", "S-1-5-20"}) users.AddChild(sid);
  // The built-in SIDs above exist for every host; without a user name nothing else is added.
  if (host.user.name.empty()) return;
  const std::string domain = UserDomain(host);
  winlogon.SetValue("DefaultUserName", LabRegString(host.user.name));
  winlogon.SetValue("DefaultDomainName", LabRegString(domain));
  const std::string sid = LabUserSid(host);
  users.AddChild(sid + "_Classes");
  THiveKey& volatileEnvironment = users.AddChild(sid).AddChild("Volatile Environment");
  // A logon without a named server was checked by the host itself.
  const std::string server = host.user.logonServer.empty() ? host.name : host.user.logonServer;
  volatileEnvironment.SetValue("LOGONSERVER", LabRegString("\\\\" + server));
  volatileEnvironment.SetValue("USERDOMAIN", LabRegString(domain));
  volatileEnvironment.SetValue("USERNAME", LabRegString(host.user.name));
}

}  // namespace quenlar
