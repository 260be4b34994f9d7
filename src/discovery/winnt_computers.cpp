/*
 * Enumerates a WinNT container's computers into a string list and turns a nonzero directory result
 * into EDirectoryError.
 */
#include "discovery/winnt_computers.h"

#include <cstdint>
#include <string>
#include <vector>

#include "discovery/ads_error_text.h"
#include "platform/directory/winnt_container.h"

namespace quenlar {

void WinNTContainerComputers(std::string_view name, TStringList& names) {
  // Cleared first, so a failed enumeration leaves `names` empty.
  names.Clear();
  std::vector<std::string> computers;
  if (std::uint32_t result = EnumerateWinNTContainer(name, computers)) {
    throw EDirectoryError(AdsErrorText(result));
  }
  for (std::string& computer : computers) names.Add(std::move(computer));
}

}  // namespace quenlar
