/*
 * Turns configured source entries into one sorted, case-insensitive, duplicate-free set of
 * computer names. ClassifySource picks the enumerator and target for an entry, and EnumerateSource
 * runs that enumerator into a scratch list. GetAllComputers screens each name with
 * IsPossibleComputerName and logs skipped names, per-source counts and errors, then the total. An
 * error in one source is logged, and the next source still runs.
 */
#include "discovery/computer_discovery.h"

#include <exception>

#include "discovery/computer_name_check.h"
#include "discovery/directory_query.h"
#include "discovery/server_enum.h"
#include "discovery/winnt_computers.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr std::string_view kWinNTPrefix = "WinNT://";
constexpr std::string_view kLdapPrefix = "LDAP://";

// Every "WinNT://" removed, letter case ignored.
std::string WithoutWinNTPrefix(std::string_view entry) {
  // Matching runs on the upper-cased copy while the kept characters come from the original entry,
  // so the letter case of the rest is preserved.
  const std::string upper = UpperCase(entry);
  const std::string prefix = UpperCase(kWinNTPrefix);
  std::string result;
  std::size_t index = 0;
  while (index < entry.size()) {
    if (upper.compare(index, prefix.size(), prefix) == 0) {
      index += prefix.size();
    } else {
      result += entry[index++];
    }
  }
  return result;
}

}  // namespace

TDiscoverySource ClassifySource(std::string_view entry, bool UseADSI) {
  TDiscoverySource source;
  if (!ContainsText(entry, kWinNTPrefix) && ContainsText(entry, kLdapPrefix)) {
    source.enumerator = TDiscoveryEnumerator::Directory;
    // The LDAP entry is passed on with its full text, prefix included.
    source.target = std::string(entry);
    return source;
  }
  source.enumerator =
      UseADSI ? TDiscoveryEnumerator::WinNTContainer : TDiscoveryEnumerator::BrowseList;
  source.target = WithoutWinNTPrefix(entry);
  return source;
}

void EnumerateSource(std::string_view entry, bool UseADSI, TStringList& names) {
  names.Clear();
  TDiscoverySource source = ClassifySource(entry, UseADSI);
  switch (source.enumerator) {
    case TDiscoveryEnumerator::Directory:
      DirectoryQueryComputers(source.target, names);
      break;
    case TDiscoveryEnumerator::WinNTContainer:
      WinNTContainerComputers(source.target, names);
      break;
    case TDiscoveryEnumerator::BrowseList: {
      TServer101List servers;
      ZWNetServerEnum(servers, source.target);
      // The browse list yields server records, and only their names are copied out.
      servers.AddNamesTo(names);
      break;
    }
  }
}

void GetAllComputers(const TStringList& sources, bool UseADSI, TStringList& Discovered,
                     const TLogEvent& log) {
  Discovered.Clear();
  Discovered.SetCaseSensitive(false);
  Discovered.SetDuplicates(TDuplicates::Ignore);
  Discovered.SetSorted(true);
  if (sources.Empty()) return;
  TStringList scratch;
  for (const std::string& entry : sources) {
    // The try wraps each entry, so one failing source only loses its own names.
    try {
      EnumerateSource(entry, UseADSI, scratch);
      std::size_t accepted = 0;
      for (const std::string& name : scratch) {
        if (!IsPossibleComputerName(name)) {
          log("Skipped a name that cannot be a computer name in the " + entry + " container : \"" +
                  ShownComputerName(name) + "\"",
              log_level::kWarning, kGetAllComputersProcName, "");
          continue;
        }
        Discovered.Add(name);
        ++accepted;
      }
      log(IntToStr(static_cast<std::int64_t>(accepted)) + " computers in the " + entry +
              " container.",
          log_level::kInfo, kGetAllComputersProcName, "");
    } catch (const std::exception& error) {
      log("GetAllComputers[" + entry + "]  : " + std::string(error.what()), log_level::kError,
          kGetAllComputersProcName, "");
    }
  }
  // The total counts distinct names after case-insensitive duplicate removal.
  log("Total computers found: " + IntToStr(static_cast<std::int64_t>(Discovered.Count())),
      log_level::kInfo, kGetAllComputersProcName, "");
}

}  // namespace quenlar
