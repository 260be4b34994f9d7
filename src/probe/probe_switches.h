#pragma once
// The probe's command line: switches are recognised anywhere in it, without regard to case.
#include <string>

namespace quenlar {

inline constexpr const char* kProbeMutexName = "{D338E12F-71C0-4975-9E01-A3AD80B282B2}";

struct TProbeSwitches {
  bool NoDiscover = false;
  bool MonthlyStats = false;
  bool SoftwareDebug = false;  // accepted; changes nothing in the run
};

TProbeSwitches ParseProbeSwitches(const std::string& commandLine);

}  // namespace quenlar
