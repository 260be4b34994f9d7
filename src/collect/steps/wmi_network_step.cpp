// The one adapter the record keeps: of the non-loopback adapters with a subnet mask and a
// default gateway, the last in query order with the smallest metric.
#include <exception>

#include "collect/steps/wmi_array_values.h"
#include "collect/steps/wmi_step_frame.h"
#include "collect/steps/wmi_steps.h"
#include "inventory/machine_info_conversions.h"
#include "logging/log_event.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// The starting best metric: a first qualifying adapter is taken whenever its metric is at most
// this value.
constexpr std::int64_t kNoMetricYet = 65535;
// An unreadable IPConnectionMetric counts as 255, so that adapter still competes but loses to any
// lower metric.
constexpr std::int64_t kUnreadableMetric = 255;

std::int64_t ReadMetric(const TWmiQuery& row) {
  try {
    return row.FieldByName("IPConnectionMetric").AsInteger();
  } catch (const std::exception&) {
    return kUnreadableMetric;
  }
}

// Any failure reading the first element yields the fallback: a null or non-array property, an
// empty array, or an unreadable element.
std::string FirstTextOr(const TWmiQuery& row, const std::string& property,
                        const std::string& fallback) {
  try {
    return FirstArrayText(row, property);
  } catch (const std::exception&) {
    return fallback;
  }
}

bool IsLoopback(const TWmiQuery& row) {
  return ContainsText(row.FieldByName("Caption").AsString(), "Loopback");
}

// Subnet and gateway are the texts already read. The IP is read here, and when it cannot be read
// it is cleared to "" and 0, so an earlier adapter's address does not remain. A failure reading
// the MAC or DNS fields propagates.
void TakeAdapter(const TWmiQuery& row, const std::string& subnet, const std::string& gateway,
                 TMachineInfoRec_QS2& rec) {
  rec.NetworkSubnetMask = StrToIP(subnet);
  rec.NetworkInfoGateway = StrToIP(gateway);
  try {
    rec.IPAddressText = FirstArrayText(row, "IPAddress");
    rec.NetworkInfoIP = StrToIP(rec.IPAddressText);
  } catch (const std::exception&) {
    rec.IPAddressText.clear();
    rec.NetworkInfoIP = 0;
  }
  rec.NetworkInfoMAC = MACStrToInt64(row.FieldByName("MACAddress").AsString());
  rec.DNSHostName = row.FieldByName("DNSHostName").AsString();
  rec.DNSDomain = row.FieldByName("DNSDomain").AsString();
}

// False when the rows run out among loopback adapters.
bool ChooseAdapter(TWmiQuery& row, TMachineInfoRec_QS2& rec) {
  // Only the mask is reset, so a run in which no adapter qualifies stores a mask of 0.
  rec.NetworkSubnetMask = 0;
  std::int64_t bestMetric = kNoMetricYet;
  do {
    // Skips loopback rows. Running out of rows here returns false even when an earlier adapter was
    // already taken.
    while (IsLoopback(row)) {
      row.Next();
      if (row.Eof()) return false;
    }
    const std::int64_t metric = ReadMetric(row);
    // The <= lets a later adapter with an equal metric replace an earlier one. For example, with
    // metrics 20, 10, 10 and valid addresses, the first is taken, then the second, and finally the
    // third.
    if (metric <= bestMetric) {
      const std::string subnet = FirstTextOr(row, "IPSubnet", "0.0.0.0");
      const std::string gateway = FirstTextOr(row, "DefaultIPGateway", "0.0.0.0");
      if (StrToIP(subnet) != 0 && StrToIP(gateway) != 0) {
        TakeAdapter(row, subnet, gateway, rec);
        // The best metric moves only when an adapter is taken, so an adapter without subnet and
        // gateway cannot block later ones.
        bestMetric = metric;
      }
    }
    row.Next();
  } while (!row.Eof());
  return true;
}

}  // namespace

void WMI_Network(TWmiQuery& query, TCollectionTarget& target) {
  const TWmiStepDef step{"WMI_Network",
                         "SELECT * FROM Win32_NetworkAdapterConfiguration WHERE IPEnabled = TRUE",
                         "WMI_Network : Start",
                         "WMI_Network : No Data",
                         log_level::kNotice,
                         true};
  RunWmiStep(step, query, target,
             [&target](TWmiQuery& row) { return ChooseAdapter(row, target.Rec); });
}

}  // namespace quenlar
