#pragma once
// Reads the probe's native store (Probe.cmp and its companions) for the report, read-only as
// the console does while the probe may be saving it.
#include <string>

#include "report_data.h"

namespace quenlar {

// Fills computers, installs and the two counts of `data` from the store named by `localPath`
// (its ".cmp" file). Raises EReportError when the store cannot be loaded; a damaged computer
// record is left out with a warning in `data.warnings`. The store keeps no date of an
// installation, only whether it was removed.
void LoadFromNativeStore(const std::string& localPath, TReportData& data);

}  // namespace quenlar
