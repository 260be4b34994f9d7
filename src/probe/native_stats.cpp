/*
 * Computes inventory statistics from the native store. GetAllDatabaseStats walks each computer
 * record and Count folds it into a TCounters tally. After each record, Write turns the running
 * tally into the counts, GB totals and rounded percentages of the stats structure. Title and
 * install counts come from the store's header instead of the walk.
 */
#include "probe/native_stats.h"

#include <cstdio>

#include "inventory/machine_info.h"
#include "inventory/server_roles.h"
#include "storage/native/software_database.h"
#include "util/rounding.h"

namespace quenlar {

namespace {

// Running totals over the records read so far; the GB sums are built from drive sizes given in MB.
struct TCounters {
  int computers = 0, online = 0, loggedOn = 0;
  int servers = 0, serversOnline = 0, serversLoggedOn = 0, virtualMachines = 0;
  int wksNT4 = 0, srvNT4 = 0, wks2000 = 0, srv2000 = 0, wksXP = 0, srv2003 = 0;
  int wksVista = 0, srv2008 = 0, wks7 = 0, x86 = 0, x64 = 0, ia64 = 0;
  double sizeGB = 0, usedGB = 0, serverSizeGB = 0, serverUsedGB = 0;
};

// Rounds half to even: 1 of 8 computers gives 12.5 and stores 12, 1 of 3 gives 33.33 and stores
// 33; callers check that whole is above zero first.
std::uint8_t Percent(double part, double whole) {
  return static_cast<std::uint8_t>(RoundHalfEven(part / whole * 100));
}

void Count(const TMachineInfoRec_QS2& record, TCounters& c) {
  const bool nt = record.PlatformID == kPlatformNT;
  const int major = record.VersionMajor;
  const int minor = record.VersionMinor;
  if (record.IsOnline) {
    ++c.online;
    if (record.IsLoggedOn) ++c.loggedOn;
  }
  // Servers and workstations use different version tables: NT 6.0 counts as Server 2008 for a
  // server but as Vista for a workstation, and a workstation at 5.2 counts as XP. Non-NT records
  // and versions outside the tables fall in no OS bucket, so the OS percentages need not add up to
  // 100.
  const bool server = IsServerType(record.sv101Type);
  if (server) {
    ++c.servers;
    if (record.IsOnline) {
      ++c.serversOnline;
      if (record.IsLoggedOn) ++c.serversLoggedOn;
    }
    if (nt && major == 6 && (minor == 0 || minor == 1)) {
      ++c.srv2008;
    } else if (nt && major == 5 && minor == 2) {
      ++c.srv2003;
    } else if (nt && major == 5 && minor == 0) {
      ++c.srv2000;
    } else if (nt && major == 4 && minor == 0) {
      ++c.srvNT4;
    }
  } else if (nt && major == 6 && minor == 1) {
    ++c.wks7;
  } else if (nt && major == 5 && (minor == 1 || minor == 2)) {
    ++c.wksXP;
  } else if (nt && major == 5 && minor == 0) {
    ++c.wks2000;
  } else if (nt && major == 4 && minor == 0) {
    ++c.wksNT4;
  } else if (nt && major == 6 && minor == 0) {
    ++c.wksVista;
  }
  if (record.CluIsVirtual) ++c.virtualMachines;
  // Codes 1, 2 and 3 are counted as x86, x64 and IA-64; any other code counts nowhere.
  switch (record.CPUAchitecture) {
    case 1:
      ++c.x86;
      break;
    case 2:
      ++c.x64;
      break;
    case 3:
      ++c.ia64;
      break;
    default:
      break;
  }
  for (const auto& drive : record.Drives) {
    // Example: a 2048 MB drive with 512 MB free adds 2 GB to the size and 1.5 GB to the used
    // total.
    double size = static_cast<double>(drive.SizeMB) / 1024;
    double used = static_cast<double>(drive.SizeMB - drive.FreeMB) / 1024;
    c.sizeGB += size;
    c.usedGB += used;
    if (server) {
      c.serverSizeGB += size;
      c.serverUsedGB += used;
    }
  }
}

// The figures of every record walked so far.
void Write(const TCounters& c, TzsDatabaseStats& stats) {
  // With no drive size seen, the storage percentages are left as stats already held them.
  if (c.sizeGB > 0) stats.StorageUtilisationPerc = Percent(c.usedGB, c.sizeGB);
  if (c.serverSizeGB > 0)
    stats.ServerStorageUtilisationPerc = Percent(c.serverUsedGB, c.serverSizeGB);
  // Every OS and CPU percentage divides by all computers, servers and workstations alike.
  if (c.computers > 0) {
    const double n = c.computers;
    stats.WksNT4Perc = Percent(c.wksNT4, n);
    stats.SrvNT4Perc = Percent(c.srvNT4, n);
    stats.Wks2000Perc = Percent(c.wks2000, n);
    stats.Srv2000Perc = Percent(c.srv2000, n);
    stats.WksXPPerc = Percent(c.wksXP, n);
    stats.Srv2003Perc = Percent(c.srv2003, n);
    stats.WksVistaPerc = Percent(c.wksVista, n);
    stats.Srv2008Perc = Percent(c.srv2008, n);
    stats.Wks7Perc = Percent(c.wks7, n);
    stats.CPUx86Perc = Percent(c.x86, n);
    stats.CPUx64Perc = Percent(c.x64, n);
    stats.CPUIA64Perc = Percent(c.ia64, n);
  }
  stats.ComputerCount = static_cast<std::uint16_t>(c.computers);
  stats.ComputersOnline = static_cast<std::uint16_t>(c.online);
  stats.ServersOnline = static_cast<std::uint16_t>(c.serversOnline);
  stats.ComputersLoggedOn = static_cast<std::uint16_t>(c.loggedOn);
  stats.ServersLoggedOn = static_cast<std::uint16_t>(c.serversLoggedOn);
  stats.ServerCount = static_cast<std::uint16_t>(c.servers);
  stats.VirtualCount = static_cast<std::uint16_t>(c.virtualMachines);
  stats.TotalStorageGB = static_cast<float>(c.sizeGB);
  stats.ServerStorageGB = static_cast<float>(c.serverSizeGB);
}

}  // namespace

void GetAllDatabaseStats(TSoftwareDataBase& store, TzsDatabaseStats& stats, const TLogEvent& log) {
  TNativeStatistics header = store.GetStatistics();
  stats.TitleCount = static_cast<float>(header.Titles);
  stats.InstallCount = static_cast<float>(header.Installs);
  TCounters counters;
  for (std::size_t i = 0; i < store.ComputerRecordCount(); ++i) {
    long position = store.ComputerPosition(i);
    // Deleted positions are skipped without being counted.
    if (store.ComputerDeleted(position)) continue;
    try {
      ++counters.computers;
      TMachineInfoRec_QS2 record;
      store.RecordToMachineInfo(position, record);
      Count(record, counters);
      // Writing after each record leaves stats with the totals of the last record that was read
      // successfully, even if later records fail.
      Write(counters, stats);
    } catch (const std::exception& error) {
      char hex[17];
      // The position is written as 16 uppercase hex digits; the buffer holds those plus the
      // terminator.
      std::snprintf(hex, sizeof hex, "%016lX", static_cast<unsigned long>(position));
      // With no log callback the failure goes unreported; the record is skipped either way.
      if (log) {
        log("REC Pos[" + std::string(hex) + "] " + error.what(), log_level::kWarning,
            "TNetProbe.GetAllDatabaseStats", store.ComputerNameAt(position));
      }
    }
  }
}

}  // namespace quenlar
