#pragma once
// CIM date-times as WMI delivers them: "yyyymmddHHMMSS.mmmmmmsUUU" for a point in time (sign
// and UTC offset in minutes) and "ddddddddHHMMSS.mmmmmm:000" for an interval.
#include <string>

#include "util/date_time.h"

namespace quenlar {

// A point in time becomes that local date and time (the UTC offset is not applied); an
// interval becomes its length in days. "*" digits (not given) read as 0. Raises TWmiException
// "Invaid date format: <text>" for text that does not have this form.
TDateTime CimDateTimeToDateTime(const std::string& text);

}  // namespace quenlar
