#pragma once
// The inventory as the report sees it: plain rows loaded from either store, so that the
// summary and the output formats never depend on where the figures came from.
#include <cstdint>
#include <string>
#include <vector>

#include "inventory/machine_info.h"
#include "util/date_time.h"
#include "util/exception.h"

namespace quenlar {

// Every failure to find or read the inventory; the message says which file and why.
QUENLAR_DECLARE_EXCEPTION(EReportError, Exception);

struct TReportDrive {
  std::string letter;  // such as "C:"
  std::int64_t sizeMB = 0;
  std::int64_t freeMB = 0;
};

struct TReportComputer {
  std::string name;
  std::string address;  // dotted IPv4 text
  std::string domain;   // the logon domain of the user, the only domain the stores keep
  std::string user;
  std::string os;       // the operating system's name as the record carries it, trimmed
  std::string osClass;  // the name derived from platform, version and server bits
  std::string servicePack;
  std::string manufacturer, model, serial;
  std::int64_t processors = 0;
  std::int64_t memoryMB = 0;
  std::vector<TReportDrive> drives;  // fixed drives
  TDateTime lastSeen = 0;            // last time found online; 0 when never
  bool online = false;
  bool loggedOn = false;
  std::uint32_t serverType = 0;  // server-type bits of the network server enumeration
  bool dnsServer = false, dhcpServer = false, winsServer = false;
  bool clusterMember = false;
  bool virtualMachine = false;
  std::string clusterName;
};

struct TReportInstall {
  std::string computer;
  std::string title;
  TDateTime firstSeen = 0;  // 0 when the store does not keep it
  bool deleted = false;
  TDateTime deletedDate = 0;  // 0 when not deleted or not kept
};

// The newest sample of the scan statistics file.
struct TReportLastScan {
  bool present = false;
  TDateTime time = 0;
  double durationSeconds = 0;
  int meanEchoMS = 0;
};

struct TReportData {
  std::string storeKind;  // "inventory database" or "native store"
  std::string storePath;
  std::string dataDir;
  std::vector<TReportComputer> computers;  // the active ones, sorted by name without case
  std::vector<TReportInstall> installs;    // of those computers, by computer then title
  // As the store counts them for its statistics: titles and installations not marked deleted.
  std::int64_t titleCount = 0;
  std::int64_t installCount = 0;
  TReportLastScan lastScan;
  // What could not be read without making the rest unusable (a damaged record), for stderr.
  std::vector<std::string> warnings;
};

// The report's row for one machine-information record, as either store gives it back.
TReportComputer ComputerFromRecord(const TMachineInfoRec_QS2& record);
// The class name of an operating system (for example "Windows XP"); the record's own name when
// no known class matches, "Unknown" when it has none.
std::string OSClassName(std::int32_t platformID, std::int32_t major, std::int32_t minor,
                        std::uint32_t serverTypeBits, const std::string& recordName);
// Sorts computers by name and installations by computer and title, both without case.
void SortReportData(TReportData& data);

}  // namespace quenlar
