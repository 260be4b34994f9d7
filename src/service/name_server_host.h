#pragma once
// The name server's thread as the daemon holds it: started with the service, asked to end and
// waited for in its stop sequence.
#include <memory>

#include "logging/log_event.h"

namespace quenlar {

class TPSNSThread;

class TNameServerHost {
 public:
  TNameServerHost();
  ~TNameServerHost();
  void Start(TLogEvent log);
  void Stop();

 private:
  std::unique_ptr<TPSNSThread> thread_;
};

}  // namespace quenlar
