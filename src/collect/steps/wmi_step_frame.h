#pragma once
// What every WMI step does around its own reading: announce itself, run its query, say "No Data"
// when the query has no row, mark the computer online when the read completes, report an error
// and pass it on or swallow it, and leave the query closed.
#include <functional>
#include <string>

#include "collect/collection_target.h"
#include "collect/wmi/wmi_query.h"

namespace quenlar {

struct TWmiStepDef {
  std::string StepName;  // "WMI_Processor"; ProcName is "TCollectionManager." + StepName
  std::string WQL;
  std::string StartMessage;
  std::string NoDataMessage;
  int NoDataLevel;
  bool Raises;  // steps the machine step cannot do without pass their errors on
};

// Reads the rows of the open query, which stands on its first row. Returns whether the read
// completed, which marks the computer online.
using TWmiRowReader = std::function<bool(TWmiQuery& query)>;

void RunWmiStep(const TWmiStepDef& step, TWmiQuery& query, TCollectionTarget& target,
                const TWmiRowReader& read);

// The computer answered: IsOnline and LastOnline (now).
void MarkOnline(TMachineInfoRec_QS2& rec);

}  // namespace quenlar
