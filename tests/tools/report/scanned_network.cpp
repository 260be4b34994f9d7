/*
 * Builds the shared test network. It generates a lab, collects each fully readable host through
 * the collection manager and keys the results by upper-case name. It then writes those same
 * records to the inventory database and to the native store. Collection has to finish before
 * either write, because both writers walk computers_. Each software list is split into lines
 * twice: once to store it, and once more into trimmed, upper-case title keys that give the
 * expected counts.
 */
#include "scanned_network.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "../../lab/scoped_lab.h"
#include "collect/collection_manager.h"
#include "storage/jet/dm_quenlar_db.h"
#include "storage/native/software_database.h"
#include "util/string_list.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// Splits the record's software text into lines, the form both stores take an install list in.
TStringList SoftwareLines(const TMachineInfoRec_QS2& record) {
  TStringList lines;
  lines.SetText(record.SoftwareList);
  return lines;
}

// Distinct titles as the report should count them: blank lines are dropped and the rest are
// trimmed and upper-cased, so " Editor" and "editor" count once.
std::set<std::string> TitleKeys(const TMachineInfoRec_QS2& record) {
  std::set<std::string> keys;
  for (const std::string& line : SoftwareLines(record)) {
    if (!Trim(line).empty()) keys.insert(UpperCase(Trim(line)));
  }
  return keys;
}

}  // namespace

TScannedNetwork::TScannedNetwork(std::size_t hosts) {
  TLabGeneratorOptions options;
  options.hosts = hosts;
  options.seed = 7;
  options.softwareTitles = 40;
  TGeneratedLab generated = GenerateLab(options);
  // Slow hosts would only make every test that builds this network wait.
  for (TLabHost& host : generated.hosts) host.faults.delayMs = 0;
  WriteGeneratedLab(labDir_.Path(), generated, options);
  TScopedLab lab(labDir_.Path());
  for (const TLabHost& host : generated.hosts) {
    // Hosts the collection cannot read as a whole are left to the collection's own tests.
    if (!host.online || host.faults.wmiError != 0 || host.faults.registryDenied ||
        !host.faults.hostile.empty() || host.server.platformId < kPlatformNT) {
      continue;
    }
    TCollectionManager manager;
    // A host that will not connect is left out of computers_ and does not fail the build.
    if (!manager.Connect(host.name, true, "", "", "")) continue;
    manager.GetMachineInfo();
    const TMachineInfoRec_QS2 machine = manager.MachineInfoRec();
    // Machine info is read first because the software pass takes the product name and major
    // version from it.
    manager.GetSoftwareInfo(machine.OSProductName, machine.VersionMajor);
    manager.Disconnect();
    // The record is fetched again after the software pass, so the stored copy carries the software
    // list as well.
    TScannedComputer computer{manager.MachineInfoRec(), host, 0, {}};
    computer.titleKeys = TitleKeys(computer.record);
    computer.titles = computer.titleKeys.size();
    computers_[UpperCase(host.name)] = std::move(computer);
  }
  WriteDatabase();
  WriteNativeStore();
}

void TScannedNetwork::WriteDatabase() {
  const std::filesystem::path bin = std::getenv("QUENLAR_BIN_DIR");
  const std::filesystem::path path = databaseDir_.Path() / "qsr.mdb";
  // The database starts as a copy of the template from the binary directory; copy_file with
  // default options throws if qsr.mdb already exists.
  std::filesystem::copy_file(bin / "Quenlar.mdb", path);
  TdmQuenlar_DB db;
  db.ProgramDir = bin.string();
  db.OpenDatabase(path.string());
  // Brought to the current schema before any record is written.
  db.CheckAndUpgradeDB();
  for (const auto& [name, computer] : computers_) {
    db.UpdateComputerHWUserInfo(computer.record, false);
    db.UpdateSoftwareInstalls(computer.record.ComputerName, SoftwareLines(computer.record), false);
  }
  db.CloseDatabase();
}

void TScannedNetwork::WriteNativeStore() {
  TSoftwareDataBase store;
  std::string error;
  // Every failure throws, so the suite's setup fails and no test reads a partly written store.
  if (!store.Load((nativeDir_.Path() / "Probe.cmp").string(), error)) {
    throw std::runtime_error("native store: " + error);
  }
  for (const auto& [name, computer] : computers_) {
    const TMachineInfoRec_QS2& record = computer.record;
    if (!store.ComputerUpdateHWUserInfo(record, record.IsOnline, error) ||
        !store.ComputerUpdateInstalls(record.ComputerName, SoftwareLines(record), error)) {
      throw std::runtime_error("native store: " + error);
    }
  }
  if (!store.Save(error)) throw std::runtime_error("native store: " + error);
}

}  // namespace quenlar
