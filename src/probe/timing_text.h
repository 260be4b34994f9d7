#pragma once
// The text the run logs after a timed step: the milliseconds since the timer started, one
// operation, and the rate.
#include <string>

#include "util/date_time.h"

namespace quenlar {

std::string TimingText(TDateTime started, TDateTime now);

}  // namespace quenlar
