#pragma once
// The WMI steps of the collection: each runs one WQL query on the computer's root\cimv2 through
// `query` (bound to a connection to the computer) and fills its part of `target.Rec`. A step
// reports its start at level 7 and "No Data" when its query has no row; an error is reported at
// level 6 and, by the steps marked so, raised again.
#include "collect/collection_target.h"
#include "collect/wmi/wmi_query.h"

namespace quenlar {

// Raises. Platform, version and the operating system's texts and dates.
void WMI_OperatingSystem(TWmiQuery& query, TCollectionTarget& target);
// Raises. Role bits, logged-on user, physical memory; clears the cluster fields of non-servers.
void WMI_ComputerSystem(TWmiQuery& query, TCollectionTarget& target);
// Serial number, model and manufacturer.
void WMI_OSProduct(TWmiQuery& query, TCollectionTarget& target);
// Raises. The chassis class.
void WMI_SystemEnclosure(TWmiQuery& query, TCollectionTarget& target);
// Raises. The routed adapter with the smallest metric: address, mask, gateway, MAC, DNS names.
void WMI_Network(TWmiQuery& query, TCollectionTarget& target);
// The processors.
void WMI_Processor(TWmiQuery& query, TCollectionTarget& target);
// The fixed drives.
void WMI_LogicalDisk(TWmiQuery& query, TCollectionTarget& target);
// The server flags of the running services (DNS, DHCP, WINS, cluster, terminal server).
void WMI_Services(TWmiQuery& query, TCollectionTarget& target);
// Raises. The logged-on user alone.
void WMI_UserOnly(TWmiQuery& query, TCollectionTarget& target);

}  // namespace quenlar
