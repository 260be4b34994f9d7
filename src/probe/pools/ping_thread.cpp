/*
 * Holds one computer and its pool. Start runs a copy of the worker on a pool thread, and Execute
 * sends the pool's echo and reports the reply.
 */
#include "probe/pools/ping_thread.h"

#include "discovery/ping_results.h"
#include "probe/pools/ping_control_thread.h"
#include "probe/pools/pool_thread.h"

namespace quenlar {

TPingThread::TPingThread(std::string host, std::shared_ptr<TPingControlThread> pool)
    : host_(std::move(host)), pool_(std::move(pool)) {}

void TPingThread::Start() {
  StartPoolThread([worker = *this]() mutable { worker.Execute(); }, TPoolThreadPriority::Normal);
}

void TPingThread::Execute() {
  TICMPReply reply;
  try {
    reply = pool_->Echo()(host_, pool_->TimeoutMS());
  } catch (const std::exception& error) {
    // A std::exception from the echo still reports, so the pool's active count drops.
    reply.Host = host_;
    reply.Status = "Error: " + std::string(error.what());
  }
  pool_->WorkerDone(host_, reply);
}

}  // namespace quenlar
