// The server roles that show as running services.
#include "collect/steps/wmi_step_frame.h"
#include "collect/steps/wmi_steps.h"
#include "logging/log_event.h"
#include "platform/netapi/server_values.h"
#include "util/string_utils.h"

namespace quenlar {

// Sets the DNS, DHCP, WINS and cluster flags, and adds the terminal-server bit, from the names of
// the services that are running.
void WMI_Services(TWmiQuery& query, TCollectionTarget& target) {
  const TWmiStepDef step{
      "WMI_Services",         "SELECT Name FROM Win32_Service WHERE State = \"Running\"",
      "WMI_Services : Start", "WMI_Services : No Data",
      log_level::kInfo,       false};
  TMachineInfoRec_QS2& rec = target.Rec;
  // The flags are cleared before the query, so a service not seen running leaves its flag false.
  // The type bits are never cleared here.
  rec.IsDNSServer = false;
  rec.IsDHCPServer = false;
  rec.IsWinsServer = false;
  rec.CluIsCluster = false;
  RunWmiStep(step, query, target, [&rec](TWmiQuery& row) {
    for (; !row.Eof(); row.Next()) {
      const std::string name = row.FieldByName("Name").AsString();
      if (SameText(name, "Wins")) rec.IsWinsServer = true;
      if (SameText(name, "DNS")) rec.IsDNSServer = true;
      if (SameText(name, "DHCPServer")) rec.IsDHCPServer = true;
      if (SameText(name, "ClusSvc")) rec.CluIsCluster = true;
      // ORs into whatever server-type bits the record already holds, such as those from the server
      // information.
      if (SameText(name, "TermService")) rec.sv101Type |= server_type::kTerminalServer;
    }
    // Without a running cluster service, the cluster's virtual flag and name are cleared as well.
    if (!rec.CluIsCluster) {
      rec.CluIsVirtual = false;
      rec.CluClusterName.clear();
    }
    return true;
  });
}

}  // namespace quenlar
