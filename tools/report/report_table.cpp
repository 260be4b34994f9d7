/*
 * Builds the report's typed cells and the two tables, computers and software. Date turns a stored
 * date-time into a text cell and returns an empty cell for any value it cannot format. CellText
 * renders any cell for the text and CSV forms. ComputersTable makes one row per loaded computer.
 * SoftwareTable makes one row per installation and checks its computer filter against the loaded
 * computers first.
 */
#include "report_table.h"

#include <cmath>

#include "util/display_text.h"
#include "util/string_utils.h"

namespace quenlar {

TReportCell TReportCell::Date(TDateTime value) {
  // A stored date can be anything; one that no calendar holds prints as nothing.
  if (value == 0 || !std::isfinite(value)) return {};
  try {
    // FormatDateTime can throw for values outside the calendar's range; such values become empty
    // cells as well.
    return Text(FormatDateTime("yyyy-mm-dd hh:nn:ss", value));
  } catch (const std::exception&) {
    return {};
  }
}

std::string CellText(const TReportCell& cell) {
  switch (cell.kind) {
    case TReportCell::TKind::Text:
      return cell.text;
    case TReportCell::TKind::Integer:
      return std::to_string(cell.integer);
    case TReportCell::TKind::Boolean:
      // Boolean cells keep their value in `integer`, 1 or 0.
      return cell.integer != 0 ? "yes" : "no";
    case TReportCell::TKind::Empty:
      break;
  }
  // Reached for Empty and for any kind value outside the enum.
  return {};
}

TReportTable ComputersTable(const TReportData& data) {
  TReportTable table;
  table.columns = {"Name",      "Address",      "Domain",  "User",      "Operating system",
                   "SP",        "Manufacturer", "Model",   "Serial",    "CPUs",
                   "Memory MB", "Disks",        "Disk MB", "Last seen", "Online"};
  for (const TReportComputer& computer : data.computers) {
    std::int64_t diskMB = 0;
    for (const TReportDrive& drive : computer.drives) diskMB += drive.sizeMB;
    // The operating system cell falls back to osClass when the full OS name is empty. The disk
    // column shows the drive count, and Disk MB shows the sum of the drive sizes.
    table.rows.push_back(
        {TReportCell::Text(computer.name), TReportCell::Text(computer.address),
         TReportCell::Text(computer.domain), TReportCell::Text(computer.user),
         TReportCell::Text(computer.os.empty() ? computer.osClass : computer.os),
         TReportCell::Text(computer.servicePack), TReportCell::Text(computer.manufacturer),
         TReportCell::Text(computer.model), TReportCell::Text(computer.serial),
         TReportCell::Integer(computer.processors), TReportCell::Integer(computer.memoryMB),
         TReportCell::Integer(static_cast<std::int64_t>(computer.drives.size())),
         TReportCell::Integer(diskMB), TReportCell::Date(computer.lastSeen),
         TReportCell::Boolean(computer.online)});
  }
  return table;
}

TReportTable SoftwareTable(const TReportData& data, const std::string& computer) {
  // Checking the name against the computers makes a typo raise an error. A known computer with no
  // installations gives a table with only the header.
  if (!computer.empty()) {
    bool known = false;
    for (const TReportComputer& candidate : data.computers) {
      // Both names are trimmed, so surrounding spaces in the store or on the command line do not
      // prevent a match.
      known = known || SameText(Trim(candidate.name), Trim(computer));
    }
    if (!known) {
      throw EReportError("No active computer " + EchoText(computer) + " in the " + data.storeKind +
                         " \"" + EchoText(data.storePath, 256) + "\"");
    }
  }
  TReportTable table;
  table.columns = {"Computer", "Title", "First seen", "Deleted"};
  for (const TReportInstall& install : data.installs) {
    if (!computer.empty() && !SameText(Trim(install.computer), Trim(computer))) continue;
    // The Deleted cell is "no", the deletion date, or "yes" when the date is missing or cannot be
    // formatted.
    TReportCell deleted = TReportCell::Text("no");
    if (install.deleted) {
      deleted = TReportCell::Date(install.deletedDate);
      if (deleted.kind == TReportCell::TKind::Empty) deleted = TReportCell::Text("yes");
    }
    table.rows.push_back({TReportCell::Text(install.computer), TReportCell::Text(install.title),
                          TReportCell::Date(install.firstSeen), deleted});
  }
  return table;
}

}  // namespace quenlar
