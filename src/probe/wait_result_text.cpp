/*
 * Maps a pool wait result to a log level and a message named after WAIT_OBJECT_0 or WAIT_TIMEOUT.
 */
#include "probe/wait_result_text.h"

#include "logging/log_event.h"

namespace quenlar {

TWaitResultReport WaitResultReport(TPoolWaitResult result) {
  switch (result) {
    case TPoolWaitResult::Finished:
      return {log_level::kDebug, "WAIT_OBJECT_0 : The state of the specified object is signaled."};
    case TPoolWaitResult::TimedOut:
      break;
  }
  // Every value other than Finished, TimedOut included, falls through to this warning.
  return {log_level::kWarning,
          "WAIT_TIMEOUT : The time-out interval elapsed, and the object's state is nonsignaled."};
}

}  // namespace quenlar
