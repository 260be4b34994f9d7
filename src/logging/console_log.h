#pragma once
// The probe's console lines: "yyyymmdd hh:nn:ss| ProcName | ComputerName | Msg" in the colour
// of the level.
#include <string>

#include "util/date_time.h"

namespace quenlar {

// The console text attribute of a level (bright red for 0 to 3, bright yellow 4, bright green 5,
// bright cyan 6, bright blue for the spacer, bright white otherwise).
int ConsoleColorForLevel(int level);
std::string FormatConsoleLogLine(TDateTime time, const std::string& msg,
                                 const std::string& procName, const std::string& computerName);
// Writes the line for a level (an empty line for the spacer); falls back to a plain write when
// the coloured one fails, so output never stops because of the console.
void WriteConsoleLogLine(int level, const std::string& line);

}  // namespace quenlar
