/*
 * Builds the report's rows from the native store. Each computer record not marked deleted is
 * converted, and its installed and removed titles are fetched by computer name and added as
 * installations without dates. A record that fails to convert, or whose titles cannot be fetched,
 * is skipped with a warning. The counts come from the store's own statistics, not from the rows
 * gathered.
 */
#include "report_native_reader.h"

#include "storage/native/software_database.h"
#include "util/string_list.h"

namespace quenlar {

void LoadFromNativeStore(const std::string& localPath, TReportData& data) {
  TSoftwareDataBase store;
  std::string error;
  if (!store.LoadReadOnly(localPath, error)) {
    throw EReportError("Could not load the native store \"" + localPath + "\": " + error);
  }
  for (std::size_t index = 0; index < store.ComputerRecordCount(); ++index) {
    const long position = store.ComputerPosition(index);
    // Records are addressed by position rather than by index, and deleted ones are skipped before
    // conversion.
    if (store.ComputerDeleted(position)) continue;
    TMachineInfoRec_QS2 record;
    try {
      store.RecordToMachineInfo(position, record);
    } catch (const std::exception& damaged) {
      data.warnings.push_back(damaged.what());
      continue;
    }
    TStringList installed, removed;
    TMachineInfoRec_QS2 byName;
    if (!store.ComputerGetRecord(record.ComputerName, byName, installed, removed, error)) {
      data.warnings.push_back(error);
      continue;
    }
    for (const std::string& title : installed) {
      // These installations carry 0 for firstSeen and deletedDate; a removed title is only flagged
      // deleted.
      data.installs.push_back({record.ComputerName, title, 0, false, 0});
    }
    for (const std::string& title : removed) {
      data.installs.push_back({record.ComputerName, title, 0, true, 0});
    }
    // The computer is added after its installations, so a record skipped earlier leaves neither.
    data.computers.push_back(ComputerFromRecord(record));
  }
  const TNativeStatistics statistics = store.GetStatistics();
  data.titleCount = statistics.Titles;
  data.installCount = statistics.Installs;
  data.storeKind = "native store";
  data.storePath = localPath;
}

}  // namespace quenlar
