#pragma once
// The NetBIOS name tables of a lab's hosts, derived from their facts; names the lab does not
// know go on to `network`.
#include <memory>

#include "lab/current_lab.h"
#include "platform/network/name_table_backend.h"

namespace quenlar {

// An online host answers with the names Windows registers for it: the computer name <00>, its
// domain or workgroup <00> (group), the computer name <20> when it is a server, the messenger
// names <03> of the computer and of the logged-on user, the domain <1E> (group). An offline host
// answers 53, as a computer that does not answer. Each call waits the host's delay once.
std::shared_ptr<TNameTableBackend> LabNameTableBackend(std::shared_ptr<TLabNetwork> lab,
                                                       std::shared_ptr<TNameTableBackend> network);

}  // namespace quenlar
