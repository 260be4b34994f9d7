/*
 * Finds the data directory and loads the report from the store inside it. ResolveDataDir takes the
 * given path or the registry's DataDir, checks that it is a readable folder, and returns it
 * without trailing slashes. LoadReportData builds file names from that result: qsr.mdb when
 * present, otherwise the native store whose path NativeStorePath takes from qsr.ini. It then adds
 * the newest ScanStats.dat sample and sorts the data. Every failure is raised as EReportError with
 * its path quoted, except a statistics file that cannot be read, which becomes a warning.
 */
#include "report_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "config/data_file_path.h"
#include "config/quenlar_server_settings.h"
#include "config/reg_settings.h"
#include "platform/files/local_path.h"
#include "report_database_reader.h"
#include "report_native_reader.h"
#include "storage/stats/stats_log.h"
#include "util/display_text.h"

namespace quenlar {
namespace {

namespace fs = std::filesystem;

// Error messages pass the path through EchoText with a limit of 256 before quoting it.
std::string Quoted(const std::string& path) {
  return "\"" + EchoText(path, 256) + "\"";
}

bool Exists(const std::string& path) {
  // The error_code overload returns false on a permission or I/O error instead of throwing.
  std::error_code ignored;
  return fs::exists(path, ignored);
}

}  // namespace

std::string ResolveDataDir(const std::string& given) {
  std::string dir = given;
  if (dir.empty()) {
    TqsrRegSettingsRec settings;
    ReadRegSettings(settings);
    if (settings.DataDir.empty()) {
      throw EReportError(
          "No data directory: give one with --data DIR, or install the server (the registry "
          "value DataDir is not set)");
    }
    dir = settings.DataDir;
  }
  std::string local;
  try {
    local = ToLocalPath(dir).string();
  } catch (const std::exception& error) {
    // ToLocalPath may throw for a path it cannot map; the message names the path as given, not as
    // mapped.
    throw EReportError("The data directory " + Quoted(dir) + " cannot be found: " + error.what());
  }
  std::error_code error;
  const fs::file_status status = fs::status(local, error);
  // A missing path also sets `error`, so not_found is tested first to give the plainer message.
  if (status.type() == fs::file_type::not_found) {
    throw EReportError("The data directory " + Quoted(local) + " does not exist");
  }
  if (error) {
    throw EReportError("The data directory " + Quoted(local) +
                       " cannot be read: " + error.message());
  }
  if (!fs::is_directory(status)) {
    throw EReportError("The data directory " + Quoted(local) + " is not a folder");
  }
  // Listing the folder needs read permission, and opening files beneath it needs search (execute)
  // permission.
  if (::access(local.c_str(), R_OK | X_OK) != 0) {
    throw EReportError("The data directory " + Quoted(local) +
                       " cannot be read: " + std::strerror(errno));
  }
  while (local.size() > 1 && local.back() == '/') local.pop_back();
  // A lone "/" is kept; otherwise "/srv/data//" becomes "/srv/data", so callers can append
  // "/qsr.mdb" without doubling the slash.
  return local;
}

std::string NativeStorePath(const std::string& dataDir) {
  TQuenlarServerSettings settings;
  const std::string ini = dataDir + "/qsr.ini";
  // Without a qsr.ini the settings keep their defaults.
  if (Exists(ini)) {
    try {
      settings.LoadSettings(ini);
    } catch (const std::exception& error) {
      throw EReportError("The settings file " + Quoted(ini) + " cannot be read: " + error.what());
    }
  }
  std::string path;
  if (!JoinDataFile(dataDir, settings.DataFile, path)) {
    throw EReportError("The DataFile setting " + Quoted(settings.DataFile) + " of " + Quoted(ini) +
                       " is not a plain file name");
  }
  return path;
}

TReportLastScan LoadLastScan(const std::string& localPath) {
  TReportLastScan scan;
  std::vector<TzsQuenlarServerStats> samples;
  try {
    // The whole history: the newest sample is the file's last record.
    samples = ReadStatsRange(localPath, EncodeDate(1900, 1, 1), EncodeDate(9999, 12, 31));
  } catch (const std::exception& error) {
    // Any library exception is rewrapped so that LoadReportData's EReportError handler turns it
    // into a warning.
    throw EReportError(error.what());
  }
  // An empty history leaves `present` false, and the summary then prints "none recorded".
  if (samples.empty()) return scan;
  const TzsQuenlarServerStats& newest = samples.back();
  scan.present = true;
  scan.time = newest.TimeStamp;
  // The sample stores the duration in days; it is scaled to seconds for the summary's Duration
  // formatting.
  scan.durationSeconds = static_cast<double>(newest.ScanDurationDays) * kSecsPerDay;
  scan.meanEchoMS = newest.AvgPingMS;
  return scan;
}

TReportData LoadReportData(const std::string& dataDir) {
  TReportData data;
  data.dataDir = dataDir;
  const std::string database = dataDir + "/qsr.mdb";
  // qsr.mdb wins whenever it exists, even when native store files sit beside it.
  if (Exists(database)) {
    LoadFromDatabase(database, data);
  } else {
    const std::string native = NativeStorePath(dataDir);
    // A store whose files are all missing but whose backups remain is still a store.
    const fs::path stem = fs::path(native).replace_extension();
    bool present = false;
    for (const char* extension : {".cmp", ".ttl", ".ist", ".cmp~", ".ttl~", ".ist~"}) {
      present = present || Exists(stem.string() + extension);
    }
    if (!present) {
      throw EReportError("No inventory in " + Quoted(dataDir) +
                         ": neither qsr.mdb nor the native store " + Quoted(native) +
                         " exists (has the probe run yet?)");
    }
    LoadFromNativeStore(native, data);
  }
  try {
    // Only EReportError is caught here, and LoadLastScan converts every std::exception into one.
    data.lastScan = LoadLastScan(dataDir + "/ScanStats.dat");
  } catch (const EReportError& error) {
    data.warnings.push_back("The scan statistics cannot be read: " + error.Message());
  }
  SortReportData(data);
  return data;
}

}  // namespace quenlar
