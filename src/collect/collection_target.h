#pragma once
// What every collection step works on: the computer as the manager was connected to it, the
// machine-information record the steps fill, and the manager's log receiver.
#include <string>

#include "inventory/machine_info.h"
#include "logging/log_event.h"

namespace quenlar {

struct TCollectionTarget {
  std::string MachineName;  // as given to Connect
  TMachineInfoRec_QS2& Rec;
  TLogEvent LogEvent;  // may be unset

  // The manager's DoLog: reports through LogEvent when it is set, with the computer concerned.
  void DoLog(const std::string& Msg, int Level, const std::string& ProcName) const {
    if (LogEvent) LogEvent(Msg, Level, ProcName, MachineName);
  }
};

}  // namespace quenlar
