#pragma once
// The probe run the daemon started last: started detached with its switches as separate
// arguments (never through a shell), reaped when it ends, and terminated only while it is
// certainly that run. A child's process id cannot be given to another process before its parent
// has reaped it, so an unreaped child is always still the run the daemon started.
#include <sys/types.h>

#include <string>
#include <vector>

namespace quenlar {

class TProbeProcess {
 public:
  TProbeProcess() = default;
  ~TProbeProcess();
  TProbeProcess(const TProbeProcess&) = delete;
  TProbeProcess& operator=(const TProbeProcess&) = delete;

  // Starts `program` with `args`; false (the previous run kept) when it cannot be started.
  bool Launch(const std::string& program, const std::vector<std::string>& args);
  // True while the daemon holds a run, ended or not (an ended one is reaped here).
  bool Held();
  // Ends the held run at once, unless it has ended already, and forgets it.
  void Terminate();

 private:
  // Reaps the runs the daemon no longer holds once they end.
  void ReapReleased();

  pid_t pid_ = -1;
  bool ended_ = false;  // reaped: its id may belong to another process now
  std::vector<pid_t> released_;
};

}  // namespace quenlar
