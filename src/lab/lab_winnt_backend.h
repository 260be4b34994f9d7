#pragma once
// The WinNT provider's containers of a lab network. A lab domain of kind "domain" lists its
// computer accounts: every lab host of the domain, online or offline. A lab workgroup has no
// accounts, so it lists what its browse list lists: its online members. The names are the
// hosts' names in upper case; a name that is no lab domain gives ads_result::kNoSuchDomain.
#include <memory>

#include "lab/current_lab.h"
#include "platform/directory/winnt_container_backend.h"

namespace quenlar {

std::shared_ptr<TWinNTContainerBackend> LabWinNTContainerBackend(std::shared_ptr<TLabNetwork> lab);

}  // namespace quenlar
