#pragma once
// How a pass reports the end of its wait for a pool.
#include <string>

#include "probe/pools/pool_completion.h"

namespace quenlar {

struct TWaitResultReport {
  int level;
  std::string message;
};

TWaitResultReport WaitResultReport(TPoolWaitResult result);

}  // namespace quenlar
