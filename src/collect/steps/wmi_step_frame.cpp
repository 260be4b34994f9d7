/*
 * Runs one WMI step's query on the shared query object and hands it, standing on the first row, to
 * the step's reader. A completed read marks the record online. Every path, including errors, ends
 * with the query closed.
 */
#include "collect/steps/wmi_step_frame.h"

#include <exception>

#include "logging/log_event.h"
#include "util/date_time.h"
#include "util/exception.h"

namespace quenlar {

void MarkOnline(TMachineInfoRec_QS2& rec) {
  rec.IsOnline = true;
  rec.LastOnline = Now();
}

void RunWmiStep(const TWmiStepDef& step, TWmiQuery& query, TCollectionTarget& target,
                const TWmiRowReader& read) {
  const std::string procName = "TCollectionManager." + step.StepName;
  target.DoLog(step.StartMessage, log_level::kDebug, procName);
  try {
    query.Close();
    query.SetWQL(step.WQL);
    query.Open();
    if (query.Eof()) {
      target.DoLog(step.NoDataMessage, step.NoDataLevel, procName);
    } else if (read(query)) {
      MarkOnline(target.Rec);
    }
    query.Close();
  } catch (const std::exception& error) {
    query.Close();
    target.DoLog(DescribeException(error), log_level::kInfo, procName);
    // Only steps with Raises set pass the same exception object on; for the others the error ends
    // here, logged, with the query already closed.
    if (step.Raises) throw;
  }
}

}  // namespace quenlar
