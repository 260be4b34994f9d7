// The cluster step: whether the computer is a virtual server of a cluster, from the key the
// cluster service keeps in its registry. Runs on both routes.
#include <exception>

#include "collect/steps/nonwmi_steps.h"
#include "inventory/machine_info_conversions.h"
#include "platform/registry/registry.h"
#include "platform/system/system_error_text.h"
#include "util/date_time.h"

namespace quenlar {

void NonWMI_ClusterInfo(TCollectionTarget& target) {
  const char* const procName = "TCollectionManager.NonWMI_ClusterInfo";
  target.DoLog("NonWMI_ClusterInfo : Start", log_level::kDebug, procName);
  TMachineInfoRec_QS2& rec = target.Rec;
  try {
    TRegistry registry(TRootKey::LocalMachine);
    if (!registry.RegistryConnect(AddUNCPrefix(target.MachineName))) {
      target.DoLog(SystemErrorText(registry.LastError()), log_level::kNotice, procName);
      return;
    }
    rec.IsOnline = true;
    rec.LastOnline = Now();
    if (!registry.KeyExists("\\Cluster")) {
      rec.CluIsCluster = false;
      return;
    }
    rec.CluIsCluster = true;
    rec.CluIsVirtual = true;
    if (registry.OpenKeyReadOnly("\\Cluster"))
      rec.CluClusterName = registry.ReadString("ClusterName");
    rec.CluNodeNames.clear();
    rec.SerialNumber.clear();
    rec.Manufacturer = "MSCS";
    rec.Model = "MSCS Virtual";
  } catch (const std::exception& error) {
    target.DoLog(DescribeException(error), log_level::kInfo, procName);
  }
}

}  // namespace quenlar
