#pragma once
// A detail worker: one thread with its own collection manager, reused for every computer its
// controller hands it. It is idle exactly while it waits for its next computer; the controller
// gives it one only then, and termination wakes it from that wait.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "discovery/ping_results.h"
#include "logging/log_event.h"

namespace quenlar {

class TNIControlThread;
class TCollectionManager;

class TNetInfoThread : public std::enable_shared_from_this<TNetInfoThread> {
 public:
  // `controller` outlives nothing: the worker keeps it alive for its relays.
  TNetInfoThread(int number, std::shared_ptr<TNIControlThread> controller);
  ~TNetInfoThread();

  // Starts the thread; it reports STARTED and then waits, idle, for its first computer.
  void Start();

  // The hand-over; all three are called with the controller's hand-over lock held.
  bool Suspended() const { return suspended_; }
  void Resume(const std::string& computer);  // only while Suspended()
  void Terminate();                          // asks it to end and wakes it when idle
  bool Terminated() const { return terminated_; }
  const std::string& Computer() const { return computer_; }
  bool Ended() const { return ended_; }

 private:
  void Execute();
  void Examine(const std::string& computer);
  void Report(const std::string& computer);
  void WorkerLog(const std::string& Msg, int Level, const std::string& ProcName,
                 const std::string& ComputerName);
  bool TerminateRequested();
  // Waits idle for a computer or the end; false when the worker is to end.
  bool WaitForWork(std::string& computer);

  const int number_;
  std::shared_ptr<TNIControlThread> controller_;
  std::condition_variable wake_;
  // Guarded by the controller's hand-over lock.
  bool suspended_ = false;
  bool terminated_ = false;
  bool ended_ = false;
  std::string computer_;

  // The worker thread's own.
  std::unique_ptr<TCollectionManager> manager_;
  std::string current_;
  TPingResults Results;
  bool Succeeded = false;
  std::string FailureText;
};

}  // namespace quenlar
