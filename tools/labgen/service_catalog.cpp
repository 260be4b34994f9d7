/*
 * Holds the service templates a generated Windows host draws its services from: one fixed list for
 * every installation and a short list for each server role. Each entry carries its version range
 * in the 40-to-61 form of TOsProfile::Version, so one table serves NT 4.0 through 7. It also
 * carries a start mode, whether the service runs, and whether it belongs only on workstations. An
 * empty third text means the display name kept its earlier form in later versions.
 */
#include "labgen/service_catalog.h"

namespace quenlar {

// Built once on the first call and returned by reference, so every caller shares the same vector
// for the program's life. Entries are in byte order of their names, with uppercase before
// lowercase, which is why "winmgmt" follows "WinRM".
const std::vector<TServiceTemplate>& BaseServices() {
  using M = TLabStartMode;
  // Worked ranges: Alerter spans 40 to 52, so it belongs to NT 4.0 through Server 2003 but not to
  // 6.0 or later, and it is listed disabled and stopped. MpsSvc covers only 60 and 61. AudioSrv,
  // Themes and wscsvc are the three entries marked workstation-only. Spooler's image is a path
  // below the system root, while most others name a svchost group or a host process.
  static const std::vector<TServiceTemplate> services = {
      {"Alerter", "Alerter", "", "svchost:LocalService", 40, 52, M::Disabled, false, false},
      {"AudioSrv", "Windows Audio", "", "svchost:netsvcs", 51, 61, M::Auto, true, true},
      {"Browser", "Computer Browser", "", "svchost:netsvcs", 40, 61, M::Auto, true, false},
      {"Dhcp", "DHCP Client", "", "svchost:netsvcs", 40, 61, M::Auto, true, false},
      {"Dnscache", "DNS Client", "", "svchost:NetworkService", 50, 61, M::Auto, true, false},
      {"Eventlog", "Event Log", "Windows Event Log", "services", 40, 61, M::Auto, true, false},
      {"LanmanServer", "Server", "", "svchost:netsvcs", 40, 61, M::Auto, true, false},
      {"LanmanWorkstation", "Workstation", "", "svchost:netsvcs", 40, 61, M::Auto, true, false},
      {"Messenger", "Messenger", "", "svchost:netsvcs", 40, 52, M::Disabled, false, false},
      {"MpsSvc", "Windows Firewall", "", "svchost:LocalServiceNoNetwork", 60, 61, M::Auto, true,
       false},
      {"Netlogon", "Net Logon", "Netlogon", "lsass", 40, 61, M::Auto, true, false},
      {"PlugPlay", "Plug and Play", "", "services", 40, 61, M::Auto, true, false},
      {"RemoteRegistry", "Remote Registry", "", "svchost:LocalService", 40, 61, M::Auto, true,
       false},
      {"RpcSs", "Remote Procedure Call (RPC)", "", "svchost:rpcss", 40, 61, M::Auto, true, false},
      {"Schedule", "Task Scheduler", "", "svchost:netsvcs", 40, 61, M::Auto, true, false},
      {"SharedAccess", "Windows Firewall/Internet Connection Sharing (ICS)", "", "svchost:netsvcs",
       51, 52, M::Auto, true, false},
      {"Spooler", "Print Spooler", "", "system32\\spoolsv.exe", 40, 61, M::Auto, true, false},
      {"TermService", "Terminal Services", "Remote Desktop Services", "svchost:NetworkService", 50,
       61, M::Manual, false, false},
      {"Themes", "Themes", "", "svchost:netsvcs", 51, 61, M::Auto, true, true},
      {"W32Time", "Windows Time", "", "svchost:LocalService", 50, 61, M::Auto, true, false},
      {"WinRM", "Windows Remote Management (WS-Management)", "", "svchost:NetworkService", 60, 61,
       M::Manual, false, false},
      {"winmgmt", "Windows Management Instrumentation", "", "svchost:netsvcs", 50, 61, M::Auto,
       true, false},
      {"wscsvc", "Security Center", "", "svchost:netsvcs", 51, 61, M::Auto, true, true},
      {"wuauserv", "Automatic Updates", "Windows Update", "svchost:netsvcs", 51, 61, M::Auto, true,
       false},
  };
  return services;
}

// Builds a new vector on each call. A role not listed here, including an empty text, gives an
// empty list rather than an error.
std::vector<TServiceTemplate> RoleServices(const std::string& role) {
  using M = TLabStartMode;
  if (role == "dns")
    return {{"DNS", "DNS Server", "", "system32\\dns.exe", 40, 61, M::Auto, true, false}};
  if (role == "dhcp") {
    return {{"DHCPServer", "DHCP Server", "", "svchost:DHCPServer", 40, 61, M::Auto, true, false}};
  }
  if (role == "wins") {
    return {{"WINS", "Windows Internet Name Service (WINS)", "", "system32\\wins.exe", 40, 61,
             M::Auto, true, false}};
  }
  // The only role with two services. Its images are absolute paths that carry command-line
  // arguments rather than paths below the system root. Its range starts at 50, so it spans 2000
  // through 7, while the other roles start at NT 4.0.
  if (role == "sql") {
    return {{"MSSQLSERVER", "SQL Server (MSSQLSERVER)", "",
             "C:\\Program Files\\Microsoft SQL Server\\MSSQL.1\\MSSQL\\Binn\\sqlservr.exe "
             "-sMSSQLSERVER",
             50, 61, M::Auto, true, false},
            {"SQLSERVERAGENT", "SQL Server Agent (MSSQLSERVER)", "",
             "C:\\Program Files\\Microsoft SQL Server\\MSSQL.1\\MSSQL\\Binn\\SQLAGENT90.EXE "
             "-i MSSQLSERVER",
             50, 61, M::Auto, true, false}};
  }
  if (role == "web") {
    return {{"W3SVC", "World Wide Web Publishing", "World Wide Web Publishing Service",
             "svchost:iissvcs", 40, 61, M::Auto, true, false}};
  }
  if (role == "cluster") {
    return {
        {"ClusSvc", "Cluster Service", "", "Cluster\\clussvc.exe", 40, 61, M::Auto, true, false}};
  }
  if (role == "ras") {
    return {{"RemoteAccess", "Routing and Remote Access", "", "svchost:netsvcs", 40, 61, M::Auto,
             true, false}};
  }
  return {};
}

}  // namespace quenlar
