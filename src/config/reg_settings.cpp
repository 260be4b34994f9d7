/*
 * Reads and writes the machine-wide values under kQuenlarServerKey in the local-machine root.
 * ReadRegSettings resets the record first, so a missing key gives empty paths and the default log
 * values. WriteRegLogSettings creates the key when needed and writes only the two log integers.
 * ReadSecurityAccessCheck turns any exception into false.
 */
#include "config/reg_settings.h"

#include "platform/registry/registry.h"

namespace quenlar {

void ReadRegSettings(TqsrRegSettingsRec& record) {
  // Resetting first means any field that is not read keeps its default, such as LogLevel 6 and
  // LogLines 4000.
  record = TqsrRegSettingsRec{};
  TRegistry registry(TRootKey::LocalMachine);
  bool open = registry.OpenKeyReadOnly(kQuenlarServerKey);
  auto readString = [&](const char* name) { return open ? registry.ReadString(name) : ""; };
  record.ManagementBin = readString("ManagementBin");
  record.ServiceBin = readString("ServiceBin");
  record.ManageServer = readString("ManageServer");
  record.ProbeBin = readString("ProbeBin");
  record.DataDir = readString("DataDir");
  record.JetDB = readString("JetDB");
  try {
    // An unopened key takes the same path as a failed integer read, and the catch resets both
    // values: if LogLevel reads but LogLines fails, LogLevel also goes back to 6.
    if (!open) throw ERegistryException("Key not found");
    record.LogLevel = registry.ReadInteger("LogLevel");
    record.LogLines = registry.ReadInteger("LogLines");
  } catch (const ERegistryException&) {
    record.LogLevel = 6;
    record.LogLines = 4000;
  }
}

void WriteRegLogSettings(const TqsrRegSettingsRec& record) {
  TRegistry registry(TRootKey::LocalMachine);
  if (!registry.OpenKey(kQuenlarServerKey, true)) {
    throw ERegistryException(std::string("Failed to create key ") + kQuenlarServerKey);
  }
  registry.WriteInteger("LogLevel", record.LogLevel);
  registry.WriteInteger("LogLines", record.LogLines);
}

bool ReadSecurityAccessCheck() {
  try {
    TRegistry registry(TRootKey::LocalMachine);
    // Short-circuiting means ReadBool is reached only after the key has opened.
    return registry.OpenKeyReadOnly(kQuenlarServerKey) && registry.ReadBool("SecurityAccessCheck");
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace quenlar
