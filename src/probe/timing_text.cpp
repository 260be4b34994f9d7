/*
 * Formats the duration of one timed operation and its rate per second as CRLF-separated lines.
 */
#include "probe/timing_text.h"

#include "util/string_utils.h"

namespace quenlar {

std::string TimingText(TDateTime started, TDateTime now) {
  const std::int64_t operations = 1;
  std::int64_t ms = MilliSecondsBetween(now, started);
  std::string rate =
      ms == 0 ? std::string(">1000") : FloatToStrG(static_cast<double>(operations) / ms * 1000.0);
  return "Duration : " + IntToStr(ms) + " ms" + "\r\n\r\n" +
         "Operations : " + IntToStr(operations) + "\r\n\r\n" + "Operations per/sec : " + rate;
}

}  // namespace quenlar
