/*
 * Maps a log level to a console colour, formats the console line, and writes it coloured, falling
 * back to a plain write.
 */
#include "logging/console_log.h"

#include "logging/log_event.h"
#include "platform/console/console.h"

namespace quenlar {

int ConsoleColorForLevel(int level) {
  using namespace console_color;
  // The spacer, 255, is checked first, because otherwise it would fall to the default. Negative
  // levels also get bright white.
  if (level == log_level::kSpacer) return kBrightBlue;
  if (level >= 0 && level <= 3) return kBrightRed;
  switch (level) {
    case 4:
      return kBrightYellow;
    case 5:
      return kBrightGreen;
    case 6:
      return kBrightCyan;
    default:
      return kBrightWhite;
  }
}

std::string FormatConsoleLogLine(TDateTime time, const std::string& msg,
                                 const std::string& procName, const std::string& computerName) {
  return FormatDateTime("yyyymmdd hh:nn:ss", time) + "| " + procName + " | " + computerName +
         " | " + msg;
}

void WriteConsoleLogLine(int level, const std::string& line) {
  if (!WriteColoredLine(line, ConsoleColorForLevel(level))) WritePlainLine(line);
}

}  // namespace quenlar
