#pragma once
// Discovery: the configured sources turned into one set of computer names. A source containing
// "LDAP://" is a directory path; one containing "WinNT://" names a domain or workgroup once every
// "WinNT://" is removed; anything else is such a name. A name is enumerated through the WinNT
// container when `UseADSI`, otherwise through the browse list.
#include <string>
#include <string_view>

#include "logging/log_event.h"
#include "util/string_list.h"

namespace quenlar {

inline constexpr const char* kGetAllComputersProcName = "TNetProbe.GetAllComputers";

enum class TDiscoveryEnumerator { Directory, WinNTContainer, BrowseList };

struct TDiscoverySource {
  TDiscoveryEnumerator enumerator = TDiscoveryEnumerator::BrowseList;
  std::string target;  // the LDAP path, or the domain or workgroup name
};

// The enumerator of one source entry and what it is given.
TDiscoverySource ClassifySource(std::string_view entry, bool UseADSI);

// Clears `names` and fills it from one source entry; raises the enumerator's error.
void EnumerateSource(std::string_view entry, bool UseADSI, TStringList& names);

// Clears `Discovered` (sorted, duplicates ignored, letter case ignored) and fills it from every
// source in order. Logs per source the count of its computers (6) or "GetAllComputers[entry]  : "
// + the error (3), every name found that cannot be a computer name (4, skipped), and the total
// (6). Never raises.
void GetAllComputers(const TStringList& sources, bool UseADSI, TStringList& Discovered,
                     const TLogEvent& log);

}  // namespace quenlar
