#pragma once
// The threads of the worker pools: detached, counted while they live, and taking part in the
// clock, so that the program can tell at its end whether a worker still hangs in a call and a
// test clock sees every pool thread.
#include <chrono>
#include <cstddef>
#include <functional>

#include "util/clock.h"

namespace quenlar {

enum class TPoolThreadPriority { Normal, BelowNormal };

// Runs `body` on a new detached thread. Raises std::system_error when no thread can be made;
// `body` is then not run.
void StartPoolThread(std::function<void()> body, TPoolThreadPriority priority);

// Pool threads that have not yet ended.
std::size_t PoolThreadsAlive();

// Waits until every pool thread has ended or the time-out is over; true when none is left.
bool WaitForPoolThreadsToEnd(TClock::TDuration timeout);

}  // namespace quenlar
