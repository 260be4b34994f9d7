/*
 * Keeps one process-wide context in a mutex-guarded slot, built from the environment on first read
 * and replaced whole by SetProcessContext. Readers get a shared_ptr snapshot, so a replacement
 * never frees a context that a running call still holds. SetBackendTable copies the current
 * context, puts the new table in the copy and installs it.
 */
#include "platform/system/process_context.h"

#include <mutex>

namespace quenlar {

namespace {

struct TContextSlot {
  std::mutex lock;
  std::shared_ptr<const TProcessContext> context;
};

// A function-local static, so the slot exists before its first use whatever the order of static
// initialization.
TContextSlot& Slot() {
  static TContextSlot slot;
  return slot;
}

}  // namespace

TProcessContext MakeProcessContext(TProcessSettings settings) {
  TProcessContext context;
  context.settings = std::move(settings);
  context.backends = std::make_shared<const TBackendTable>(DefaultBackendTable());
  return context;
}

std::shared_ptr<const TProcessContext> ProcessContext() {
  TContextSlot& slot = Slot();
  std::lock_guard guard(slot.lock);
  // Building under the lock means concurrent first callers read the environment once and share a
  // single context.
  if (slot.context == nullptr) {
    slot.context =
        std::make_shared<const TProcessContext>(MakeProcessContext(ReadProcessSettings()));
  }
  return slot.context;
}

void SetProcessContext(TProcessContext context) {
  // Keeps the header's rule that backends is never nullptr.
  if (context.backends == nullptr) {
    context.backends = std::make_shared<const TBackendTable>(DefaultBackendTable());
  }
  auto installed = std::make_shared<const TProcessContext>(std::move(context));
  TContextSlot& slot = Slot();
  std::lock_guard guard(slot.lock);
  // The replaced context is released after the lock, when `installed` goes.
  slot.context.swap(installed);
}

void StartProcessContext() {
  SetProcessContext(MakeProcessContext(ReadProcessSettings()));
}

std::shared_ptr<const TBackendTable> CurrentBackends() {
  return ProcessContext()->backends;
}

void SetBackendTable(std::shared_ptr<const TBackendTable> backends) {
  TProcessContext context = *ProcessContext();
  context.backends = std::move(backends);
  SetProcessContext(std::move(context));
}

}  // namespace quenlar
