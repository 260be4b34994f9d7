/*
 * Loads and saves the server's settings in two stores. One is an INI file with a main section plus
 * numbered list sections. The other is the kLegacyKey registry key of this or a named computer,
 * with its include/exclude and domain lists kept in text files. Values the INI file lacks take the
 * values of a default-constructed instance, while registry groups that fail to read take fixed
 * values. LoadSettings passes its error to a process-wide notifier and rethrows it, and the
 * registry loader and saver wrap errors in Exception. GetCurrentServer and SetCurrentServer keep
 * the chosen server name in the current user's registry.
 */
#include "config/quenlar_server_settings.h"

#include <filesystem>
#include <mutex>

#include "config/ini_file.h"
#include "config/this_computer_name.h"
#include "config/zs_registry.h"
#include "platform/files/local_path.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// A function-local static shared by every instance; an empty function means nobody is notified.
std::function<void(const std::string&)>& ErrorNotifier() {
  static std::function<void(const std::string&)> notifier;
  return notifier;
}

// The folder part of a system path, without its trailing separator.
std::string ExtractFileDir(const std::string& path) {
  // Either separator counts: "D:\Probe\p.exe" gives "D:\Probe", and a name with no separator gives
  // "".
  auto at = path.find_last_of("\\/");
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

// A path that cannot be resolved (an unknown share, a path leaving its share) does not exist;
// existence checks never raise.
bool FileExists(const std::string& systemPath) {
  try {
    std::error_code error;
    // is_regular_file is false for a folder, so a folder with the file's name does not count as
    // the file.
    return std::filesystem::is_regular_file(ToLocalPath(systemPath), error);
  } catch (const std::exception&) {
    return false;
  }
}

bool DirectoryExists(const std::string& systemPath) {
  try {
    std::error_code error;
    return std::filesystem::is_directory(ToLocalPath(systemPath), error);
  } catch (const std::exception&) {
    return false;
  }
}

// "\\NAME" for a named server, "" for this computer.
std::string UncServer(const std::string& server) {
  // The "\\" prefix is added only when the trimmed name holds none anywhere: "srv" becomes
  // "\\srv", and "\\srv" stays as it is.
  std::string name = Trim(server);
  if (name.empty()) return name;
  return name.find("\\\\") != std::string::npos ? name : "\\\\" + name;
}

void ConnectLegacy(TzsRegistry& registry, const std::string& unc) {
  registry.SetRootKey(TRootKey::LocalMachine);
  // An empty UNC stays on the local registry without connecting. A failed connection to a named
  // server aborts the whole load or save.
  if (!unc.empty() && !registry.RegistryConnect(unc)) {
    throw Exception("Could not load settings connection failed to \"" + unc + "\"");
  }
}

std::string NameFilterFile(const std::string& unc, const std::string& probeExePath) {
  // For a named server the list is read through its admin$ share under System32; locally it sits
  // in the folder of the probe executable.
  if (!unc.empty()) return unc + "\\admin$\\System32\\Brathwick\\ComputerExcludeIncludeList.txt";
  return ExtractFileDir(probeExePath) + "/ComputerExcludeIncludeList.txt";
}

std::string DomainListFile(const std::string& unc, const std::string& domainFile) {
  // Locally the DomainFile setting is used as given. For a named server the setting is ignored and
  // the file comes from that server's Probe$ share.
  return unc.empty() ? domainFile : unc + "\\Probe$\\Domains.txt";
}

template <typename Read, typename Fallback>
void ReadGroup(Read read, Fallback fallback) {
  // Any std::exception, even one raised partway through a group, runs the fallback. Each fallback
  // below sets every field its group reads, so a group is applied whole or replaced whole.
  try {
    read();
  } catch (const std::exception&) {
    fallback();
  }
}

}  // namespace

TQuenlarServerSettings::TQuenlarServerSettings() = default;

void TQuenlarServerSettings::SetErrorNotifier(std::function<void(const std::string&)> notifier) {
  ErrorNotifier() = std::move(notifier);
}

void TQuenlarServerSettings::ReadListSection(const std::string& name, const TMemIniFile& ini,
                                             TStringList& list) {
  // Clearing first makes a missing section give an empty list instead of keeping old entries.
  list.Clear();
  // Keys name0, name1 and so on are read in order until the first missing number, so a gap ends
  // the list: Domains0, Domains1, Domains3 gives two entries.
  for (std::int64_t n = 0;; ++n) {
    std::string key = name + IntToStr(n);
    if (!ini.ValueExists(name, key)) break;
    list.Add(ini.ReadString(name, key, ""));
  }
}

void TQuenlarServerSettings::WriteListSection(const std::string& name, TMemIniFile& ini,
                                              const TStringList& list) {
  // Erasing first drops entries past the new count: a list shrunk from 5 to 3 leaves no stale
  // name3 or name4 for ReadListSection to pick up.
  ini.EraseSection(name);
  for (std::size_t i = 0; i < list.Count(); ++i) {
    ini.WriteString(name, name + IntToStr(static_cast<std::int64_t>(i)), list[i]);
  }
}

bool TQuenlarServerSettings::LoadSettings(const std::string& path) {
  // A missing file is refused here because TMemIniFile would load it as an empty image and every
  // field would quietly take its default.
  if (!FileExists(path)) throw Exception("Setting file not found : \"" + path + "\"");
  try {
    TMemIniFile ini(path);
    // The fallbacks come from a freshly constructed instance, so each default is defined once
    // instead of being repeated here.
    const TQuenlarServerSettings d;  // the defaults of every key
    const char* s = kMainSection;
    // A key read through readInt gives the default when its value is out of the 32-bit range or
    // does not parse.
    auto readInt = [&](const char* key, std::int32_t fallback) {
      return ini.ReadInteger(s, key, fallback);
    };
    Verbose = ini.ReadBool(s, "Verbose", d.Verbose);
    LogFile = ini.ReadString(s, "LogFile", d.LogFile);
    MaxLogSize = readInt("MaxLogSize", d.MaxLogSize);
    ComputerFile = ini.ReadString(s, "ComputerFile", d.ComputerFile);
    SuccessFile = ini.ReadString(s, "SuccessFile", d.SuccessFile);
    FailFile = ini.ReadString(s, "FailFile", d.FailFile);
    ShareName = ini.ReadString(s, "ShareName", d.ShareName);
    ShareComment = ini.ReadString(s, "ShareComment", d.ShareComment);
    ShareLocalPath = ini.ReadString(s, "ShareLocalPath", d.ShareLocalPath);
    ServiceName = ini.ReadString(s, "ServiceName", d.ServiceName);
    ServiceDisplayName = ini.ReadString(s, "ServiceDisplayName", d.ServiceDisplayName);
    ServiceDescription = ini.ReadString(s, "ServiceDescription", d.ServiceDescription);
    ServiceExeFile = ini.ReadString(s, "ServiceExeFile", d.ServiceExeFile);
    LocalComputerName = ini.ReadString(s, "LocalComputerName", d.LocalComputerName);
    Version = ini.ReadFloat(s, "Version", d.Version);
    DataFile = ini.ReadString(s, "DataFile", d.DataFile);
    ProbeExePath = ini.ReadString(s, "ProbeExePath", d.ProbeExePath);
    UseADSI = ini.ReadBool(s, "UseADSI", d.UseADSI);
    PingTimeOutMS = readInt("PingTimeOutMS", d.PingTimeOutMS);
    PingRetry = readInt("PingRetry", d.PingRetry);
    ProbeTimeOut = readInt("ProbeTimeOut", d.ProbeTimeOut);
    MaxThreads = readInt("MaxThreads", d.MaxThreads);
    DomainFile = ini.ReadString(s, "DomainFile", d.DomainFile);
    // Lists live in their own sections of numbered keys, not in the main section.
    ReadListSection("Domains", ini, Domains);
    ComputerListEnabled = ini.ReadBool(s, "ComputerListEnabled", d.ComputerListEnabled);
    UseExcludeFile = ini.ReadBool(s, "UseExcludeFile", d.UseExcludeFile);
    ReadListSection("ComputerIncludeExcludeList", ini, ComputerIncludeExcludeList);
    IPRangesEnable = ini.ReadBool(s, "IPRangesEnable", d.IPRangesEnable);
    IPRangesInclude = ini.ReadBool(s, "IPRangesInclude", d.IPRangesInclude);
    ReadListSection("IPRanges", ini, IPRanges);
    AddFailedComputers = ini.ReadBool(s, "AddFailedComputers", d.AddFailedComputers);
    PingInfoInterval = ini.ReadFloat(s, "PingInfoInterval", d.PingInfoInterval);
    UserInfoInterval = ini.ReadFloat(s, "UserInfoInterval", d.UserInfoInterval);
    MachineInfoInterval = ini.ReadFloat(s, "MachineInfoInterval", d.MachineInfoInterval);
    SoftwareInfoInterval = ini.ReadFloat(s, "SoftwareInfoInterval", d.SoftwareInfoInterval);
    RandomisePercent = readInt("RandomisePercent", d.RandomisePercent);
    // The fallback is the UserInfoInterval just read, not a default of its own, so a file without
    // this key uses the user-info interval.
    DiscoveryInterval = ini.ReadFloat(s, "DiscoveryInterval", UserInfoInterval);
    MaxRecordAge = ini.ReadFloat(s, "MaxRecordAge", d.MaxRecordAge);
    MaxUserQueries = readInt("MaxUserQueries", d.MaxUserQueries);
    MaxHardwareQueries = readInt("MaxHardwareQueries", d.MaxHardwareQueries);
    MaxSoftwareQueries = readInt("MaxSoftwareQueries", d.MaxSoftwareQueries);
  } catch (const std::exception& error) {
    // The message is reported first and the original exception is then rethrown unchanged, so a
    // parse error keeps its file and line text.
    if (ErrorNotifier()) ErrorNotifier()(error.what());
    throw;
  }
  // true is the only return value; every failure is an exception.
  return true;
}

void TQuenlarServerSettings::SaveSettings(const std::string& path) {
  // The existing file is loaded first, so comments and any sections or keys this method does not
  // write survive the save; a missing file starts empty.
  TMemIniFile ini(path);
  const char* s = kMainSection;
  ini.WriteBool(s, "Verbose", Verbose);
  ini.WriteString(s, "LogFile", LogFile);
  ini.WriteInteger(s, "MaxLogSize", MaxLogSize);
  ini.WriteString(s, "ComputerFile", ComputerFile);
  ini.WriteString(s, "SuccessFile", SuccessFile);
  ini.WriteString(s, "FailFile", FailFile);
  ini.WriteString(s, "ShareName", ShareName);
  ini.WriteString(s, "ShareComment", ShareComment);
  ini.WriteString(s, "ShareLocalPath", ShareLocalPath);
  ini.WriteString(s, "ServiceName", ServiceName);
  ini.WriteString(s, "ServiceDisplayName", ServiceDisplayName);
  ini.WriteString(s, "ServiceDescription", ServiceDescription);
  ini.WriteString(s, "ServiceExeFile", ServiceExeFile);
  ini.WriteString(s, "LocalComputerName", LocalComputerName);
  ini.WriteFloat(s, "Version", Version);
  ini.WriteString(s, "DataFile", DataFile);
  ini.WriteString(s, "ProbeExePath", ProbeExePath);
  ini.WriteBool(s, "UseADSI", UseADSI);
  ini.WriteInteger(s, "PingTimeOutMS", PingTimeOutMS);
  ini.WriteInteger(s, "PingRetry", PingRetry);
  ini.WriteInteger(s, "ProbeTimeOut", ProbeTimeOut);
  ini.WriteInteger(s, "MaxThreads", MaxThreads);
  ini.WriteString(s, "DomainFile", DomainFile);
  ini.WriteBool(s, "ComputerListEnabled", ComputerListEnabled);
  ini.WriteBool(s, "UseExcludeFile", UseExcludeFile);
  ini.WriteBool(s, "IPRangesEnable", IPRangesEnable);
  ini.WriteBool(s, "IPRangesInclude", IPRangesInclude);
  ini.WriteBool(s, "AddFailedComputers", AddFailedComputers);
  ini.WriteFloat(s, "DiscoveryInterval", DiscoveryInterval);
  ini.WriteFloat(s, "PingInfoInterval", PingInfoInterval);
  ini.WriteFloat(s, "UserInfoInterval", UserInfoInterval);
  ini.WriteFloat(s, "MachineInfoInterval", MachineInfoInterval);
  ini.WriteFloat(s, "SoftwareInfoInterval", SoftwareInfoInterval);
  ini.WriteInteger(s, "RandomisePercent", RandomisePercent);
  ini.WriteFloat(s, "MaxRecordAge", MaxRecordAge);
  ini.WriteInteger(s, "MaxUserQueries", MaxUserQueries);
  ini.WriteInteger(s, "MaxHardwareQueries", MaxHardwareQueries);
  ini.WriteInteger(s, "MaxSoftwareQueries", MaxSoftwareQueries);
  // List sections are rebuilt after the main section is written, numbered in the list's own order.
  WriteListSection("Domains", ini, Domains);
  WriteListSection("IPRanges", ini, IPRanges);
  WriteListSection("ComputerIncludeExcludeList", ini, ComputerIncludeExcludeList);
  // A failure here propagates to the caller; only the Domains.txt copy below may fail without
  // effect.
  ini.UpdateFile();
  try {
    Domains.SaveToFile(ToLocalPath(ExtractFileDir(path) + "/Domains.txt").string());
  } catch (const std::exception&) {
    // The domain text file only serves older tools; the settings file is what counts.
  }
}

void TQuenlarServerSettings::SetDefaults() {
  // A new installation keeps the retry count, the randomisation and the domain list.
  TQuenlarServerSettings fresh;
  fresh.PingRetry = PingRetry;
  fresh.RandomisePercent = RandomisePercent;
  fresh.Domains.Assign(Domains);
  // currentServer_ is carried over as well, so the reset does not lose the server this object
  // names.
  fresh.currentServer_ = currentServer_;
  *this = std::move(fresh);
}

void TQuenlarServerSettings::LoadLegacySettings(const std::string& server) {
  // Every failure in this method becomes one Exception starting "Could not load settings.",
  // including a read that has no fallback group.
  try {
    std::string unc = UncServer(server);
    TzsRegistry registry(TRootKey::LocalMachine);
    ConnectLegacy(registry, unc);
    // A read-only open is enough to load the values.
    if (!registry.OpenKeyReadOnly(kLegacyKey)) {
      throw ERegistryException(std::string("Cannot open key ") + kLegacyKey);
    }
    // These reads have no fallback: a failure aborts the load, and fields already assigned keep
    // their new values.
    Verbose = registry.ReadBool("Verbose");
    DomainFile = registry.ReadString("DomainFile");
    SuccessFile = registry.ReadString("SuccessFile");
    DataFile = registry.ReadString("DataFile");
    LogFile = registry.ReadString("LogFile");
    // Several values are named differently in this store: ProbeExePath is "SkarvoPath", MaxThreads
    // is "Threads", MachineInfoInterval is "ServerInfoInterval" and UserInfoInterval is
    // "WorkStationInfoInterval".
    ProbeExePath = registry.ReadString("SkarvoPath");
    MaxThreads = registry.ReadInteger("Threads");
    MachineInfoInterval = registry.ReadFloat("ServerInfoInterval");
    UserInfoInterval = registry.ReadFloat("WorkStationInfoInterval");
    SoftwareInfoInterval = registry.ReadFloat("SoftwareInfoInterval");
    PingInfoInterval = registry.ReadFloat("PingInfoInterval");
    MaxRecordAge = registry.ReadFloat("MaxRecordAge");

    ReadGroup([&] { MaxLogSize = registry.ReadInteger("MaxLogSizeMB"); }, [&] { MaxLogSize = 10; });
    ReadGroup(
        [&] {
          // MaxHardwareQueries is stored under "MaxHWUserQueries".
          MaxHardwareQueries = registry.ReadInteger("MaxHWUserQueries");
          MaxUserQueries = registry.ReadInteger("MaxUserQueries");
          MaxSoftwareQueries = registry.ReadInteger("MaxSoftwareQueries");
        },
        [&] { MaxHardwareQueries = MaxUserQueries = MaxSoftwareQueries = 1000; });
    ReadGroup(
        [&] {
          Version = registry.ReadFloat("Version");
          ComputerListEnabled = registry.ReadBool("ComputerListEnabled");
          UseExcludeFile = registry.ReadBool("UseExcludeFile");
        },
        [&] {
          Version = 1.95;
          ComputerListEnabled = true;
          UseExcludeFile = true;
        });
    ReadGroup(
        [&] {
          ProbeTimeOut = registry.ReadInteger("ProbeTimeOut");
          // A stored 0 becomes 60000, while an absent or unreadable value gives 90000, so the two
          // cases end differently.
          if (ProbeTimeOut == 0) ProbeTimeOut = 60000;
        },
        [&] { ProbeTimeOut = 90000; });
    ReadGroup(
        [&] {
          IPRangesEnable = registry.ReadBool("IPRangesEnable");
          IPRangesInclude = registry.ReadBool("IPRangesInclude");
          AddFailedComputers = registry.ReadBool("AddFailedComputers");
          UseADSI = registry.ReadBool("UseADSI");
        },
        [&] {
          IPRangesEnable = false;
          IPRangesInclude = false;
          AddFailedComputers = false;
          UseADSI = true;
        });
    // The ranges are one multi-string value; a failed read leaves the list empty.
    ReadGroup([&] { registry.ReadMultiString("IPRanges", IPRanges); }, [&] { IPRanges.Clear(); });

    // A list whose file is missing keeps what it holds; a file that cannot be read empties it.
    auto loadList = [](const std::string& file, TStringList& list) {
      try {
        if (FileExists(file)) list.LoadFromFile(ToLocalPath(file).string());
      } catch (const std::exception&) {
        list.Clear();
      }
    };
    // The paths are built from ProbeExePath and DomainFile, so both must already be read at this
    // point.
    loadList(NameFilterFile(unc, ProbeExePath), ComputerIncludeExcludeList);
    loadList(DomainListFile(unc, DomainFile), Domains);

    const TQuenlarServerSettings d;  // what the legacy form does not hold
    // DiscoveryInterval follows UserInfoInterval, as it does in LoadSettings when its key is
    // missing.
    DiscoveryInterval = UserInfoInterval;
    ShareName = d.ShareName;
    ShareComment = d.ShareComment;
    ShareLocalPath = d.ShareLocalPath;
    ServiceName = d.ServiceName;
    ServiceDisplayName = d.ServiceDisplayName;
    ServiceDescription = d.ServiceDescription;
    ServiceExeFile = d.ServiceExeFile;
    // LocalComputerName is always this machine's name, even when the settings come from a named
    // server.
    LocalComputerName = ThisComputerName();
    // PingRetry and RandomisePercent are reset to their defaults here, unlike in SetDefaults,
    // which keeps them.
    PingTimeOutMS = d.PingTimeOutMS;
    PingRetry = d.PingRetry;
    RandomisePercent = d.RandomisePercent;
  } catch (const std::exception& error) {
    // The original message is quoted inside the new one, but the original exception type is not
    // kept.
    throw Exception("Could not load settings. \"" + std::string(error.what()) + "\"");
  }
}

void TQuenlarServerSettings::SaveLegacySettings(const std::string& server) {
  try {
    std::string unc = UncServer(server);
    TzsRegistry registry(TRootKey::LocalMachine);
    ConnectLegacy(registry, unc);
    // Passing true creates the key when it is missing.
    if (!registry.OpenKey(kLegacyKey, true)) {
      throw ERegistryException(std::string("Cannot create key ") + kLegacyKey);
    }
    registry.WriteBool("Verbose", Verbose);
    registry.WriteString("DomainFile", DomainFile);
    registry.WriteString("SuccessFile", SuccessFile);
    registry.WriteString("DataFile", DataFile);
    registry.WriteString("LogFile", LogFile);
    registry.WriteString("SkarvoPath", ProbeExePath);
    registry.WriteInteger("Threads", MaxThreads);
    registry.WriteInteger("MaxLogSizeMB", MaxLogSize);
    registry.WriteFloat("ServerInfoInterval", MachineInfoInterval);
    registry.WriteFloat("WorkStationInfoInterval", UserInfoInterval);
    registry.WriteFloat("SoftwareInfoInterval", SoftwareInfoInterval);
    registry.WriteFloat("PingInfoInterval", PingInfoInterval);
    registry.WriteFloat("MaxRecordAge", MaxRecordAge);
    registry.WriteInteger("MaxHWUserQueries", MaxHardwareQueries);
    registry.WriteInteger("MaxUserQueries", MaxUserQueries);
    registry.WriteInteger("MaxSoftwareQueries", MaxSoftwareQueries);
    registry.WriteBool("ComputerListEnabled", ComputerListEnabled);
    registry.WriteBool("UseExcludeFile", UseExcludeFile);
    // The constant 1.95 is written here, not the Version field.
    registry.WriteFloat("Version", 1.95);
    registry.WriteInteger("ProbeTimeOut", ProbeTimeOut);
    registry.WriteBool("IPRangesEnable", IPRangesEnable);
    registry.WriteBool("IPRangesInclude", IPRangesInclude);
    registry.WriteBool("AddFailedComputers", AddFailedComputers);
    registry.WriteBool("UseADSI", UseADSI);
    // The ranges are written as one multi-string value, the form the load reads back.
    registry.WriteMultiString("IPRanges", IPRanges);

    auto saveList = [](const std::string& file, const TStringList& list) {
      // A list file is written only when its folder exists, so a missing folder or share skips the
      // file without failing the save.
      if (DirectoryExists(ExtractFileDir(file))) list.SaveToFile(ToLocalPath(file).string());
    };
    saveList(NameFilterFile(unc, ProbeExePath), ComputerIncludeExcludeList);
    saveList(DomainListFile(unc, DomainFile), Domains);
  } catch (const std::exception& error) {
    // Any error is rethrown as Exception with this prefix, and the original exception type is
    // lost.
    throw Exception("SaveLegacySettings Exception : " + std::string(error.what()));
  }
}

std::string TQuenlarServerSettings::GetCurrentServer() {
  // A value that is present but empty names the server "": only an absent value falls through.
  auto readFrom = [](TRootKey root, const char* key, std::string& name) {
    TRegistry registry(root);
    // The lookup fails when the key cannot be opened or lacks the value, so the next source is
    // tried.
    if (!registry.OpenKeyReadOnly(key) || !registry.ValueExists("CurrentServer")) return false;
    name = registry.ReadString("CurrentServer");
    return true;
  };
  std::string name;
  // The sources are tried in order: the current user's choice, then the value under kLegacyKey,
  // then this computer's name.
  if (readFrom(TRootKey::CurrentUser, kCurrentServerKey, name)) return name;
  if (readFrom(TRootKey::LocalMachine, kLegacyKey, name)) return name;
  return ThisComputerName();
}

void TQuenlarServerSettings::SetCurrentServer(const std::string& name) {
  TRegistry registry(TRootKey::CurrentUser);
  // The name is written under the current user, so it is per user and takes precedence over
  // kLegacyKey in GetCurrentServer.
  if (!registry.OpenKey(kCurrentServerKey, true)) {
    throw ERegistryException(std::string("Cannot create key ") + kCurrentServerKey);
  }
  registry.WriteString("CurrentServer", name);
  // When the key cannot be created the method throws before this line, so the cached name is not
  // changed.
  currentServer_ = name;
}

}  // namespace quenlar
