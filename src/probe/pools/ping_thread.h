#pragma once
// One ping-pool worker: a single echo to one computer, reported to its pool, then gone.
#include <memory>
#include <string>

namespace quenlar {

class TPingControlThread;

class TPingThread {
 public:
  TPingThread(std::string host, std::shared_ptr<TPingControlThread> pool);
  // Runs the echo on a thread of its own; raises std::system_error when none can be made.
  void Start();
  // Runs the echo on the calling thread.
  void Execute();

 private:
  std::string host_;
  std::shared_ptr<TPingControlThread> pool_;
};

}  // namespace quenlar
