// The non-WMI user step: server information and the logged-on user.
#include <exception>

#include "collect/steps/nonwmi_steps.h"
#include "util/date_time.h"

namespace quenlar {

void NonWMI_User(TCollectionTarget& target) {
  const char* const procName = "TCollectionManager.NonWMI_User";
  target.DoLog("NonWMI_User : Start", log_level::kDebug, procName);
  TMachineInfoRec_QS2& rec = target.Rec;
  try {
    const TServerInfo101 server = ZWNetServerGetInfo(target.MachineName);
    rec.ComputerName = server.name;
    rec.PlatformID = server.platformId;
    rec.VersionMajor = server.versionMajor;
    rec.VersionMinor = server.versionMinor;
    rec.sv101Type = server.type;
    rec.Comment = server.comment;

    const TLogonInfoRec logon = GetLogonInfo(target.MachineName, rec.PlatformID >= kPlatformNT);
    rec.UserName = logon.UserName;
    rec.LogonDomain = logon.Domain;
    rec.LogonReserved = logon.Reserved;
    rec.LogonServer = logon.LogonServer;
    // The WMI route marks a found user as logged on; this route says so too.
    rec.IsLoggedOn = logon.LoggedOn;

    rec.IsOnline = true;
    rec.LastOnline = Now();
  } catch (const std::exception& error) {
    target.DoLog(DescribeException(error), log_level::kInfo, procName);
    throw;
  }
}

}  // namespace quenlar
