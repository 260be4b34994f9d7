// The enclosure, the processors and the fixed drives.
#include <cmath>
#include <exception>
#include <limits>

#include "collect/steps/wmi_array_values.h"
#include "collect/steps/wmi_chassis_fold.h"
#include "collect/steps/wmi_step_frame.h"
#include "collect/steps/wmi_steps.h"
#include "inventory/machine_info_conversions.h"
#include "logging/log_event.h"
#include "platform/wmi/chassis_types.h"
#include "util/exception.h"
#include "util/rounding.h"

namespace quenlar {
namespace {

// Only the first 27 drives (A: to Z: and one more) get their details; the rest stay empty.
constexpr std::size_t kMaxDetailedDrives = 27;

// The rows of the open query, which is left on its first row again.
std::size_t CountRows(TWmiQuery& query) {
  // Going to the last row before RecordCount and back with First leaves the cursor on the row the
  // step's loop starts from.
  query.Last();
  const std::size_t count = query.RecordCount();
  query.First();
  return count;
}

// The free megabytes, size and free percent are set together or all zeroed. A missing field, a
// zero size or an out-of-range share zeroes all three, so no drive keeps a percent without its
// sizes. For example, 512 MB free of 2048 MB gives 25.
void ReadDriveSpace(const TWmiQuery& row, TDriveInfoRec_QS2& drive) {
  try {
    const std::int64_t freeMB = BytesToMB(row.FieldByName("FreeSpace").AsInt64());
    const std::int64_t sizeMB = BytesToMB(row.FieldByName("Size").AsInt64());
    // A zero size would make the division below infinite or NaN.
    if (sizeMB == 0) throw EConvertError("The drive has no size");
    const double percent = static_cast<double>(freeMB) / static_cast<double>(sizeMB) * 100;
    // The negated comparison also rejects a NaN share.
    if (!(std::fabs(percent) <= std::numeric_limits<std::int32_t>::max())) {
      throw EConvertError("The free share of the drive is out of range");
    }
    drive.FreeMB = freeMB;
    drive.SizeMB = sizeMB;
    drive.FreePerc = static_cast<std::int32_t>(RoundHalfEven(percent));
  } catch (const std::exception&) {
    drive.FreeMB = 0;
    drive.SizeMB = 0;
    drive.FreePerc = 0;
  }
}

}  // namespace

// Sets the chassis class from the enclosure's ChassisTypes array. A missing, null or unreadable
// array leaves Unknown instead of failing the step.
void WMI_SystemEnclosure(TWmiQuery& query, TCollectionTarget& target) {
  const TWmiStepDef step{"WMI_SystemEnclosure",
                         "SELECT ChassisTypes FROM Win32_SystemEnclosure",
                         "TCollectionManager.WMI_SystemEnclosure : Start",
                         "WMIQuery : No Data",
                         log_level::kNotice,
                         true};
  RunWmiStep(step, query, target, [&target](TWmiQuery& row) {
    // Unknown is set before the attempt, so a failed read never leaves a class from an earlier
    // collection.
    target.Rec.ChassisType = kChassisUnknown;
    try {
      target.Rec.ChassisType = FoldChassisTypes(ArrayIntegers(row, "ChassisTypes"));
    } catch (const std::exception&) {
      target.Rec.ChassisType = kChassisUnknown;
    }
    return true;
  });
}

void WMI_Processor(TWmiQuery& query, TCollectionTarget& target) {
  const TWmiStepDef step{"WMI_Processor",         "SELECT * FROM Win32_Processor",
                         "WMI_Processor : Start", "WMI_Processor : No Data",
                         log_level::kNotice,      false};
  // The list is cleared before the query, so it stays empty if the row lambda never runs.
  target.Rec.CPUs.clear();
  RunWmiStep(step, query, target, [&target](TWmiQuery& row) {
    std::vector<TCPUInfoRec_QS2>& cpus = target.Rec.CPUs;
    // The list is sized from the row count up front. If fewer rows arrive, the Eof check stops the
    // loop and the trailing entries keep default values.
    cpus.resize(CountRows(row));
    for (TCPUInfoRec_QS2& cpu : cpus) {
      if (row.Eof()) break;
      // MaxClockSpeed is narrowed to int32 before it is rounded.
      cpu.MHz =
          RoundClockSpeed(static_cast<std::int32_t>(row.FieldByName("MaxClockSpeed").AsInteger()));
      cpu.IDString = row.FieldByName("Description").AsString();
      cpu.VendorID = row.FieldByName("Manufacturer").AsString();
      cpu.ProcessorNameString = row.FieldByName("Name").AsString();
      row.Next();
    }
    return true;
  });
}

void WMI_LogicalDisk(TWmiQuery& query, TCollectionTarget& target) {
  const TWmiStepDef step{
      "WMI_LogicalDisk",         "SELECT * FROM Win32_LogicalDisk WHERE DriveType = 3",
      "WMI_LogicalDisk : Start", "WMI_LogicalDisk : No Data",
      log_level::kNotice,        false};
  // The list is cleared before the query, so it stays empty if the row lambda never runs.
  target.Rec.Drives.clear();
  RunWmiStep(step, query, target, [&target](TWmiQuery& row) {
    std::vector<TDriveInfoRec_QS2>& drives = target.Rec.Drives;
    // Every row gets an entry, but at most kMaxDetailedDrives are filled. Entries past that keep
    // only default values.
    drives.resize(CountRows(row));
    for (std::size_t i = 0; i < drives.size() && i < kMaxDetailedDrives && !row.Eof(); ++i) {
      TDriveInfoRec_QS2& drive = drives[i];
      drive.IsRemovable = row.FieldByName("DriveType").AsInteger() != 3;
      drive.DriveLetter = row.FieldByName("Caption").AsString();
      // A failure reading the space zeroes that drive's numbers without ending the loop.
      ReadDriveSpace(row, drive);
      row.Next();
    }
    return true;
  });
}

}  // namespace quenlar
