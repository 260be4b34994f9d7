/*
 * Returns the machine root from the process context installed at the time of each call.
 */
#include "platform/system/machine_root.h"

#include "platform/system/process_context.h"

namespace quenlar {

std::filesystem::path MachineRoot() {
  return ProcessContext()->settings.machineRoot;
}

}  // namespace quenlar
