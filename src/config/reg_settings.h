#pragma once
// The machine-wide values under HKEY_LOCAL_MACHINE\Software\Zorvak Software\QuenlarServer,
// written at installation and read by every program.
#include <cstdint>
#include <string>

namespace quenlar {

inline constexpr const char* kQuenlarServerKey = "Software\\Zorvak Software\\QuenlarServer";

struct TqsrRegSettingsRec {
  std::string ManagementBin;
  std::string ServiceBin;
  std::string ProbeBin;
  std::string DataDir;
  std::string JetDB;
  std::string ManageServer;
  std::int32_t LogLevel = 6;
  std::int32_t LogLines = 4000;
};

// A missing key reads like a key without values.
void ReadRegSettings(TqsrRegSettingsRec& record);
void WriteRegLogSettings(const TqsrRegSettingsRec& record);
// "SecurityAccessCheck" of the same key; any failure reads as false.
bool ReadSecurityAccessCheck();

}  // namespace quenlar
