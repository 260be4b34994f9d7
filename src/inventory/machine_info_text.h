#pragma once
// The machine-information record as "Field = value" lines under its field names, for an
// administrator who checks what the collection read: drives and processors as
// "Drives[0].SizeMB", date-times as yyyy-mm-dd hh:nn:ss, addresses and bits as they are stored.
#include <string>
#include <utility>
#include <vector>

#include "inventory/machine_info.h"

namespace quenlar {

// Every field but the software list, in declaration order.
std::vector<std::pair<std::string, std::string>> MachineInfoFields(const TMachineInfoRec_QS2& rec);

}  // namespace quenlar
