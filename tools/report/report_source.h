#pragma once
// Where the report's figures come from: the data directory, the store in it (the inventory
// database when there is one, otherwise the native store) and the scan statistics file.
#include <string>

#include "report_data.h"

namespace quenlar {

// The data directory: `given` when not empty, otherwise the machine-wide DataDir value. Raises
// EReportError when neither names one, or when it is not a readable folder.
std::string ResolveDataDir(const std::string& given);

// The native store's path: the data directory joined with the DataFile setting of its qsr.ini
// (the default "/Probe.cmp" without one). Raises EReportError for a qsr.ini that cannot be read
// or a DataFile that is no plain file name.
std::string NativeStorePath(const std::string& dataDir);

// Loads the whole report from `dataDir`: qsr.mdb when it exists, otherwise the native store,
// and the newest sample of ScanStats.dat. Raises EReportError when there is no store or the
// store cannot be read; a statistics file that cannot be read becomes a warning.
TReportData LoadReportData(const std::string& dataDir);

// The newest sample of the statistics file at `localPath`; not present when there is none.
// Raises EReportError when the file is damaged.
TReportLastScan LoadLastScan(const std::string& localPath);

}  // namespace quenlar
