// The logged-on user of a computer, read without WMI.
#include <string>
#include <vector>

#include "collect/steps/nonwmi_steps.h"
#include "platform/network/name_table.h"
#include "platform/registry/registry.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr const char* kWinlogonKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr std::size_t kNetBiosNameColumns = 15;

// The users hive also holds each user's classes ("<SID>_Classes"), which have no environment;
// the default profile stays a candidate even when its name mentions classes.
bool IsUserProfileKey(const std::string& subkey) {
  return !ContainsText(subkey, "class") || ContainsText(subkey, "default");
}

void ReadDefaultLogon(TRegistry& machine, TLogonInfoRec& info) {
  try {
    info.UserName = machine.ReadString("DefaultUserName");
    info.Domain = machine.ReadString("DefaultDomainName");
  } catch (const ERegistryException&) {
    info.UserName.clear();
    info.Domain.clear();
  }
}

// The logon server of the last profile with a volatile environment, which only a logged-on
// user's profile has.
void ReadVolatileEnvironments(const std::string& name, TLogonInfoRec& info) {
  TRegistry users(TRootKey::Users);
  if (!users.RegistryConnect(name) || !users.OpenKeyReadOnly("\\")) return;
  for (const std::string& subkey : users.GetKeyNames()) {
    if (!IsUserProfileKey(subkey)) continue;
    if (!users.OpenKeyReadOnly("\\" + subkey + "\\Volatile Environment")) continue;
    info.LogonServer = ReplaceAll(users.ReadString("LOGONSERVER"), "\\\\", "");
    info.LoggedOn = true;
  }
}

TLogonInfoRec GetNTLogonInfo(const std::string& name) {
  TLogonInfoRec info;
  TRegistry machine(TRootKey::LocalMachine);
  if (!machine.RegistryConnect(name) || !machine.OpenKeyReadOnly(kWinlogonKey)) return info;
  ReadDefaultLogon(machine, info);
  ReadVolatileEnvironments(name, info);
  return info;
}

}  // namespace

std::string GetNbtstatUserName(const std::string& name) {
  std::string table;
  if (QueryNameTable(name, table) != 0) return "";
  std::string messengerLine;
  for (const std::string& line : SplitLines(table)) {
    if (line.find("<03>") != std::string::npos) messengerLine = Trim(line);
  }
  const std::string registered = Trim(messengerLine.substr(0, kNetBiosNameColumns));
  // The computer registers its own messenger name; only another name is a user's.
  if (SameText(registered, Trim(name))) return "";
  return registered;
}

TLogonInfoRec GetLogonInfo(const std::string& name, bool isNT) {
  if (isNT) return GetNTLogonInfo(name);
  TLogonInfoRec info;
  info.UserName = GetNbtstatUserName(name);
  info.LoggedOn = !info.UserName.empty();
  return info;
}

}  // namespace quenlar
