#pragma once
// A clock whose time runs a fixed number of times faster than real time, from a chosen
// date-time on. A daemon's minute-long passes and its 32-interval overrun rule can then be run
// in a real process, as tests run it, in seconds; sleeps and waits last real time divided by
// the scale.
#include <memory>

#include "util/clock.h"

namespace quenlar {

// `scale` must be at least 1.
std::shared_ptr<TClock> MakeScaledClock(double scale, TDateTime start);

}  // namespace quenlar
