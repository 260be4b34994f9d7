// quenlar-eventlog: prints the newest records of an event log file, oldest first, in the
// columns of the console's log view, control characters of the texts written as "\xHH".
//   quenlar-eventlog FILE [-n MAX] [-l LEVEL] [--last-run]
#include <cstdio>
#include <string>

#include "platform/console/console.h"
#include "platform/system/process_context.h"
#include "storage/event_log.h"
#include "util/date_time.h"
#include "util/display_text.h"
#include "util/exception.h"
#include "util/string_utils.h"

namespace {

constexpr const char* kProbeStartProcedure = "TNetProbe.create";

int Usage() {
  std::fprintf(stderr,
               "usage: quenlar-eventlog FILE [-n MAX] [-l LEVEL] [--last-run]\n"
               "  -n MAX      read at most MAX of the newest records (default 4000)\n"
               "  -l LEVEL    show records of severity LEVEL (0 to 7) or lower (default 7)\n"
               "  --last-run  show only the records of the probe's last run (from its start)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quenlar;
  IgnoreBrokenPipe();
  StartProcessContext();
  std::string path;
  int max = 4000;
  int level = 7;
  bool lastRun = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--last-run") {
      lastRun = true;
    } else if ((arg == "-n" || arg == "-l") && i + 1 < argc) {
      int value = StrToIntDef(argv[++i], -1);
      if (value < 0) return Usage();
      (arg == "-n" ? max : level) = value;
    } else if (path.empty() && !arg.empty() && arg[0] != '-') {
      path = arg;
    } else {
      return Usage();
    }
  }
  if (path.empty() || max <= 0) return Usage();
  try {
    TzsEventArray events;
    int count = ReadEventLog(max, events, path);
    int first = 0;
    if (lastRun) {
      // A run starts with the line the probe files when it is created.
      for (int i = count - 1; i >= 0; --i) {
        if (events[static_cast<std::size_t>(i)].Procedure == kProbeStartProcedure) {
          first = i;
          break;
        }
      }
    }
    int shown = 0;
    for (int i = first; i < count; ++i) {
      const auto& event = events[static_cast<std::size_t>(i)];
      if (event.Level > level) continue;
      ++shown;
      // The texts come from a file any writer may have filled: a terminal never obeys them.
      // Multi-line messages keep their line breaks, as on the probe's console.
      std::printf("%s  %s  %s", FormatDateTime("yyyy-mm-dd hh:nn:ss", event.Time).c_str(),
                  EventLevelName(event.Level).c_str(),
                  EscapeControlChars(event.Message, true).c_str());
      if (!event.Computer.empty()) {
        std::printf("  [%s]", EscapeControlChars(event.Computer).c_str());
      }
      std::printf("  (%s)\n", EscapeControlChars(event.Procedure).c_str());
    }
    std::printf("Events Scanned: %d  Displayed Events: %d\n", count, shown);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", EscapeControlChars(DescribeException(error)).c_str());
    return 1;
  }
  return 0;
}
