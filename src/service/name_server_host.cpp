#include "service/name_server_host.h"

#include "service/name_server_thread.h"

namespace quenlar {

TNameServerHost::TNameServerHost() = default;

TNameServerHost::~TNameServerHost() {
  Stop();
}

void TNameServerHost::Start(TLogEvent log) {
  thread_ = std::make_unique<TPSNSThread>(std::move(log));
  // A name server that cannot start leaves the service without one; the scheduling goes on.
  if (!thread_->Start()) thread_.reset();
}

void TNameServerHost::Stop() {
  if (!thread_) return;
  thread_->Terminate();
  thread_->Join();
  thread_.reset();
}

}  // namespace quenlar
