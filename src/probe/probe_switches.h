#pragma once
// The probe's command line: switches are recognised anywhere in it, without regard to case.
#include <string>

#include "config/program_contract.h"

namespace quenlar {

struct TProbeSwitches {
  bool NoDiscover = false;
  bool MonthlyStats = false;
  bool SoftwareDebug = false;  // accepted; changes nothing in the run
};

TProbeSwitches ParseProbeSwitches(const std::string& commandLine);

}  // namespace quenlar
