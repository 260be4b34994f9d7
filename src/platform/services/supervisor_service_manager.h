#pragma once
// The product's own supervisor, this computer's service manager where systemd is not the init
// system. It keeps under one folder (ROOT/services/, see docs/services.md) per service a record
// "<name>.service" in the unit-file format, while it runs a pid file "<name>.pid", and its
// journal "<name>.log" (the program's standard output and error, appended). A service runs while
// the recorded process lives and still runs the recorded program. Services are not restarted
// when they fail.
#include <filesystem>
#include <memory>

#include "platform/services/service_manager.h"

namespace quenlar {

struct TSupervisorFolders {
  std::filesystem::path records;        // ROOT/services
  std::filesystem::path initScriptDir;  // QueryStatus also answers for the init scripts
  std::filesystem::path runDir;         // and their pid files
};

std::unique_ptr<TServiceManager> MakeSupervisorServiceManager(TSupervisorFolders folders);

}  // namespace quenlar
