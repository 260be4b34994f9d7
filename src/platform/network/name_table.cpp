/*
 * Sends a NetBIOS name-table query to the backend for the named computer's route, passing it the
 * bare name. `text` stays empty whenever the answer is an error.
 */
#include "platform/network/name_table.h"

#include <memory>

#include "platform/network/name_table_backend.h"
#include "platform/routing/backend_table.h"
#include "platform/routing/computer_route.h"
#include "platform/system/process_context.h"

namespace quenlar {

int QueryNameTable(std::string_view host, std::string& text) {
  text.clear();
  std::shared_ptr<const TBackendTable> table = CurrentBackends();
  int error = table->ForComputer(host).nameTable->NameTable(BareComputerName(host), text);
  if (error != 0) text.clear();
  return error;
}

}  // namespace quenlar
