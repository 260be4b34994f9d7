/*
 * A thread-local flag that EnsureWmiThreadSetUp sets and WmiThreadIsSetUp reads.
 */
#include "collect/wmi/wmi_thread.h"

namespace quenlar {

namespace {
thread_local bool threadSetUp = false;
}  // namespace

void EnsureWmiThreadSetUp() {
  threadSetUp = true;
}

bool WmiThreadIsSetUp() {
  return threadSetUp;
}

}  // namespace quenlar
