// The operating system and the computer product: one instance each, read field by field.
#include "collect/steps/wmi_step_frame.h"
#include "collect/steps/wmi_steps.h"
#include "collect/steps/wmi_version_info.h"
#include "logging/log_event.h"

namespace quenlar {

// Fills the platform, version, product, install and boot details from the Win32_OperatingSystem
// row the query stands on.
void WMI_OperatingSystem(TWmiQuery& query, TCollectionTarget& target) {
  const TWmiStepDef step{"WMI_OperatingSystem",
                         "SELECT * FROM Win32_OperatingSystem",
                         "WMI_OperatingSystem : Start",
                         "WMI_OperatingSystem : No Data",
                         log_level::kNotice,
                         true};
  RunWmiStep(step, query, target, [&target](TWmiQuery& row) {
    TMachineInfoRec_QS2& rec = target.Rec;
    const std::string version = row.FieldByName("Version").AsString();
    // The platform ID and version numbers come from parsing the Version text together with OSType;
    // the raw text is kept as well.
    const TWmiVersionInfo info =
        GetVersionInfofromString(version, row.FieldByName("OSType").AsInteger(), target);
    rec.PlatformID = info.PlatformID;
    rec.VersionMajor = info.Major;
    rec.VersionMinor = info.Minor;
    rec.OSProductName = row.FieldByName("Caption").AsString();
    rec.OSCurrentVersion = version;
    rec.OSCurrentType = row.FieldByName("BuildType").AsString();
    rec.OSCurrentBuildNumber = row.FieldByName("BuildNumber").AsString();
    rec.OSSystemRoot = row.FieldByName("WindowsDirectory").AsString();
    rec.OSProductID = row.FieldByName("SerialNumber").AsString();
    rec.OSRegisteredOwner = row.FieldByName("RegisteredUser").AsString();
    rec.OSRegisteredOrganization = row.FieldByName("Organization").AsString();
    rec.OSServicePackVersion = row.FieldByName("CSDVersion").AsString();
    // A failing date conversion here raises before LastBootTime and Comment are set.
    rec.OSInstallDate = row.FieldByName("InstallDate").AsDateTime();
    rec.LastBootTime = row.FieldByName("LastBootUpTime").AsDateTime();
    // Description overwrites Comment, which the non-WMI user step fills from the server
    // information.
    rec.Comment = row.FieldByName("Description").AsString();
    return true;
  });
}

// Serial number, model and vendor come from Win32_ComputerSystemProduct. The lambda reads the row
// the query stands on and does not advance.
void WMI_OSProduct(TWmiQuery& query, TCollectionTarget& target) {
  const TWmiStepDef step{"WMI_OSProduct",         "SELECT * FROM Win32_ComputerSystemProduct",
                         "WMI_OSProduct : Start", "WMI_OSProduct : No Data",
                         log_level::kInfo,        false};
  RunWmiStep(step, query, target, [&target](TWmiQuery& row) {
    target.Rec.SerialNumber = row.FieldByName("IdentifyingNumber").AsString();
    target.Rec.Model = row.FieldByName("Name").AsString();
    target.Rec.Manufacturer = row.FieldByName("Vendor").AsString();
    return true;
  });
}

}  // namespace quenlar
