#pragma once
// This computer's service manager where systemd is the init system. Every service has a unit;
// the units this manager creates are files "<name>.service" of its unit folder (normally
// /etc/systemd/system), written in the unit-file format with the product's own fields in
// "X-Quenlar-*=" lines. systemctl is run directly, never through a shell.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/services/service_manager.h"

namespace quenlar {

struct TSystemdFolders {
  std::string systemctl;           // the program
  std::filesystem::path unitDir;   // where created units are written
  std::filesystem::path lockFile;  // the service database lock
};

// Calls answer 1722 when systemctl cannot be run or answers nothing readable. Units outside
// the unit folder can be asked about, started and stopped, but not deleted or reconfigured (5).
std::unique_ptr<TServiceManager> MakeSystemdServiceManager(TSystemdFolders folders);

}  // namespace quenlar
