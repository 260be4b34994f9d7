// skarvo: the network probe. One scan run per launch; always exits with code 0.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "lab/lab_backends.h"
#include "logging/log_event.h"
#include "platform/console/console.h"
#include "platform/mutex/named_mutex.h"
#include "platform/system/process_context.h"
#include "platform/system/program_info.h"
#include "probe/net_probe.h"
#include "probe/pools/pool_thread.h"
#include "probe/probe_switches.h"
#include "util/exception.h"

int main(int argc, char** argv) {
  using namespace quenlar;
  // A closed console or pipe (skarvo | head) must not end the run half-way.
  IgnoreBrokenPipe();
  try {
    // The settings are read once, here; the lab named by QUENLAR_LAB_DIR, if any, answers for
    // its hosts.
    StartProcessContext();
    InstallLabBackends();
    auto probe = std::make_unique<TNetProbe>(true);
    TNamedMutex mutex(kProbeMutexName);
    if (mutex.CreateOwned() != TNamedMutex::TCreateResult::Created) {
      probe->LogMsg(ProgramFileName() + " already running, terminating.", log_level::kError,
                    "Skarvo", "");
    } else {
      std::string commandLine;
      for (int i = 1; i < argc; ++i) commandLine += std::string(argv[i]) + " ";
      TProbeSwitches switches = ParseProbeSwitches(commandLine);
      probe->UpdateData(!switches.NoDiscover, switches.MonthlyStats);
    }
    probe.reset();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", DescribeException(error).c_str());
  }
  // A worker still hanging in a call to a computer can no longer reach the probe, but it would
  // outlive what it uses while the program unwinds: the run is over, so end the process now.
  if (PoolThreadsAlive() > 0) {
    std::fflush(nullptr);
    std::_Exit(0);
  }
  return 0;
}
