#pragma once
// The daemon's name server thread: the one reader of the "zs\nameserver\clients" mailslot.
// Start creates the name server's mailslot on the caller's thread; when that fails the thread
// is not started and the service goes on without a name server (Running() is false and
// StartError() says why). Otherwise the thread answers waiting datagrams and, when none wait,
// looks again after 200 ms; that wait goes through the clock, and Terminate ends it at once.
//
// Start, Terminate and Join are for the owner's thread; Running, Terminated and StartError may
// be asked from any thread.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "logging/log_event.h"

namespace quenlar {

class TPSNameServer;

class TPSNSThread {
 public:
  // Reports a reply that could not be sent (a warning; the thread goes on). May be empty.
  explicit TPSNSThread(TLogEvent logEvent = {});
  // Terminates and joins a thread still running.
  ~TPSNSThread();
  TPSNSThread(const TPSNSThread&) = delete;
  TPSNSThread& operator=(const TPSNSThread&) = delete;

  // Creates the name server and starts the thread; false (and nothing running) when the
  // mailslot cannot be created. Call once.
  bool Start();
  // Asks the thread to end; it ends without waiting out its 200 ms.
  void Terminate();
  // Waits for the thread to end (nothing to wait for when it never started).
  void Join();

  // The thread was started and has not ended.
  bool Running() const;
  bool Terminated() const;
  // Why Start failed; empty when it did not.
  std::string StartError() const;

 private:
  void Execute();

  TLogEvent logEvent_;
  std::unique_ptr<TPSNameServer> nameServer_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool terminated_ = false;
  bool running_ = false;
  std::string startError_;
  std::thread thread_;
};

}  // namespace quenlar
