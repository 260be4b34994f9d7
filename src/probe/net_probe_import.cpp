// A new inventory database starts from what the native store already knows, so that the
// history of an installation that ran without the database is not lost.
#include "logging/log_event.h"
#include "probe/net_probe.h"
#include "storage/jet/dm_quenlar_db.h"
#include "storage/native/software_database.h"
#include "util/string_utils.h"
#include "util/text_encoding.h"

namespace quenlar {

namespace {
constexpr const char* kImport = "TNetProbe.ImportDrumlaneDB";
}  // namespace

void TNetProbe::ImportDrumlaneDB(const std::string& path) {
  std::lock_guard guard(Lock);
  LogMsg("Loading Database : " + path, log_level::kNotice, kImport, "");
  // Read only: the run loads the same files for writing next, and the import must not change
  // them (or write their log) on the way.
  TSoftwareDataBase source;
  std::string error;
  if (!source.LoadReadOnly(path, error)) {
    LogMsg("The database could not be loaded import failed : " + error, log_level::kError, kImport,
           "");
    return;
  }
  TStringList computers;
  source.ComputersGetAll(computers);
  LogMsg("Importing " + IntToStr(static_cast<std::int64_t>(computers.Count())) + " records.",
         log_level::kNotice, kImport, "");
  for (const std::string& name : computers) {
    TMachineInfoRec_QS2 record;
    TStringList installed;
    TStringList removed;
    std::string readError;
    if (!source.ComputerGetRecord(name, record, installed, removed, readError)) continue;
    LogMsg("Importing " + Cp1252ToUtf8(Utf8ToCp1252(name).substr(0, 16)) + "...",
           log_level::kNotice, kImport, name);
    JetDB->UpdateComputerHWUserInfo(record, true);
    JetDB->UpdateSoftwareInstalls(record.ComputerName, installed, true);
  }
  LogMsg("Database import complete.", log_level::kNotice, kImport, "");
}

}  // namespace quenlar
