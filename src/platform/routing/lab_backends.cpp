/*
 * Holds one process-wide lab backends pointer behind a mutex. GetLabBackends returns a copy of the
 * shared pointer, so a caller can keep using backends that SetLabBackends has since replaced or
 * removed.
 */
#include "platform/routing/lab_backends.h"

#include <mutex>

namespace quenlar {

namespace {
std::mutex& BackendsLock() {
  static std::mutex lock;
  return lock;
}
std::shared_ptr<TLabBackends>& Backends() {
  static std::shared_ptr<TLabBackends> backends;
  return backends;
}
}  // namespace

void SetLabBackends(std::shared_ptr<TLabBackends> backends) {
  std::lock_guard guard(BackendsLock());
  Backends() = std::move(backends);
}

std::shared_ptr<TLabBackends> GetLabBackends() {
  std::lock_guard guard(BackendsLock());
  return Backends();
}

}  // namespace quenlar
