/*
 * Lists the computers of a WinNT domain or workgroup container. EnumerateWinNTContainer trims the
 * name and asks the lab route first. Only when the lab answers kNoSuchDomain does it try the local
 * route, which knows just kLocalWorkgroup holding this machine's NetBIOS name. On any failure the
 * list is left empty; on success it is sorted by CompareText. Backends are taken from the current
 * backend table on each call.
 */
#include "platform/directory/winnt_container.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/directory/winnt_container_backend.h"
#include "platform/netapi/local_server.h"
#include "platform/routing/backend_table.h"
#include "platform/system/process_context.h"
#include "platform/wmi/local_machine_facts.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

class TLocalWinNTContainer final : public TWinNTContainerBackend {
 public:
  std::uint32_t EnumerateComputers(const std::string& name,
                                   std::vector<std::string>& computers) override {
    if (!SameText(name, kLocalWorkgroup)) return ads_result::kNoSuchDomain;
    // Replaces whatever the vector held with exactly one name.
    computers.assign(1, NetBiosName(LocalHostName()));
    return ads_result::kSuccess;
  }
};

class TUnreachableWinNTContainer final : public TWinNTContainerBackend {
 public:
  std::uint32_t EnumerateComputers(const std::string&, std::vector<std::string>&) override {
    // Every name is reported as an unknown domain, so the caller falls back to the local route.
    return ads_result::kNoSuchDomain;
  }
};

}  // namespace

std::shared_ptr<TWinNTContainerBackend> LocalWinNTContainerBackend() {
  return std::make_shared<TLocalWinNTContainer>();
}

std::shared_ptr<TWinNTContainerBackend> UnreachableWinNTContainerBackend() {
  return std::make_shared<TUnreachableWinNTContainer>();
}

std::uint32_t EnumerateWinNTContainer(std::string_view name, std::vector<std::string>& computers) {
  // Cleared up front so the output never carries names from an earlier call.
  computers.clear();
  std::string container = Trim(name);
  std::shared_ptr<const TBackendTable> table = CurrentBackends();
  // The lab's domain controllers and browsers know the network's domains; this computer knows
  // only its own workgroup.
  std::uint32_t result = table->lab.winnt->EnumerateComputers(container, computers);
  if (result == ads_result::kNoSuchDomain) {
    // Cleared again because the lab backend may have added names before failing.
    computers.clear();
    result = table->local.winnt->EnumerateComputers(container, computers);
  }
  // A lab error other than kNoSuchDomain is returned as is, without trying the local route.
  if (result != ads_result::kSuccess) {
    computers.clear();
    return result;
  }
  // A stable sort keeps names that CompareText treats as equal in the order the backend gave them.
  std::stable_sort(
      computers.begin(), computers.end(),
      [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  return result;
}

}  // namespace quenlar
