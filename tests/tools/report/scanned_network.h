#pragma once
// A generated network collected once, host by host, and written to both stores as the probe
// writes them: the inventory database (from the template, upgraded) in one data directory and
// the native store in another. No probe runs: the records come from the collection manager.
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "inventory/machine_info.h"
#include "lab/lab_model.h"
#include "labgen/lab_generator.h"
#include "temp_dir.h"

namespace quenlar {

struct TScannedComputer {
  TMachineInfoRec_QS2 record;
  TLabHost host;
  std::size_t titles = 0;           // distinct software titles stored for it
  std::set<std::string> titleKeys;  // those titles in upper case
};

class TScannedNetwork {
 public:
  // Generates `hosts` hosts and collects every one the manager can reach.
  explicit TScannedNetwork(std::size_t hosts);

  std::filesystem::path DatabaseDir() const { return databaseDir_.Path(); }
  std::filesystem::path NativeDir() const { return nativeDir_.Path(); }
  // By upper-case computer name.
  const std::map<std::string, TScannedComputer>& Computers() const { return computers_; }

 private:
  void WriteDatabase();
  void WriteNativeStore();

  TTempDir labDir_, databaseDir_, nativeDir_;
  std::map<std::string, TScannedComputer> computers_;
};

}  // namespace quenlar
