#pragma once
// The command line of quenlar-report:
//   quenlar-report [--data DIR] [--format text|csv|json] summary | computers | software [COMPUTER]
#include <string>
#include <vector>

#include "report_output.h"

namespace quenlar {

enum class TReportCommand { Summary, Computers, Software };

struct TReportOptions {
  TReportCommand command = TReportCommand::Summary;
  std::string computer;  // software: only this computer's installations
  std::string dataDir;   // empty: the machine-wide DataDir value
  TReportFormat format = TReportFormat::Text;
  bool help = false;
};

// Parses the arguments after the program name. Returns false with `error` saying what is wrong.
bool ParseReportOptions(const std::vector<std::string>& args, TReportOptions& options,
                        std::string& error);

const char* ReportUsage();

}  // namespace quenlar
