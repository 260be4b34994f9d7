// quenlar-report: the inventory of a data directory from the command line, read-only, from the
// inventory database (qsr.mdb) or, without one, from the native store. See docs/report.md.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/system/process_context.h"
#include "report_options.h"
#include "report_source.h"
#include "util/display_text.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "quenlar-report: %s\n", quenlar::EscapeControlChars(message).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quenlar;
  IgnoreBrokenPipe();
  StartProcessContext();
  TReportOptions options;
  std::string error;
  if (!ParseReportOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "quenlar-report: %s\n%s", EscapeControlChars(error).c_str(),
                 ReportUsage());
    return 2;
  }
  if (options.help) {
    std::fputs(ReportUsage(), stdout);
    return 0;
  }
  try {
    const TReportData data = LoadReportData(ResolveDataDir(options.dataDir));
    for (const std::string& warning : data.warnings) {
      std::fprintf(stderr, "quenlar-report: warning: %s\n", EscapeControlChars(warning).c_str());
    }
    std::string out;
    switch (options.command) {
      case TReportCommand::Summary:
        out = RenderSummary(SummaryRows(data, Summarise(data)), options.format);
        break;
      case TReportCommand::Computers:
        out = RenderTable(ComputersTable(data), options.format);
        break;
      case TReportCommand::Software:
        out = RenderTable(SoftwareTable(data, options.computer), options.format);
        break;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0) return Fail("the report could not be written");
  } catch (const std::exception& failure) {
    return Fail(failure.what());
  }
  return 0;
}
