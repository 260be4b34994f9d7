#pragma once
// The loop of the fault-injection tests: one run per fault point, 1, 2, … until a run no longer
// reaches its point, so every operation of the code under test fails (or crashes) once.
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quenlar::test {

// Calls `run(failAt, reached)` for failAt = 1, 2, …; `run` sets `reached` when its fault point
// was hit. Stops after the first run that did not reach it, or at a fatal failure, and returns
// the number of points reached. A run that never stops reaching points fails after 200.
inline long ForEachFaultPoint(bool crash, const std::function<void(long, bool&)>& run) {
  for (long failAt = 1;; ++failAt) {
    SCOPED_TRACE((crash ? "crash at operation " : "failure of operation ") +
                 std::to_string(failAt));
    bool reached = false;
    run(failAt, reached);
    if (!reached || ::testing::Test::HasFatalFailure()) return failAt - 1;
    if (failAt >= 200) {
      ADD_FAILURE() << "the operation does not end";
      return failAt;
    }
  }
}

}  // namespace quenlar::test
