#pragma once
// The directory service's WinNT provider as one route answers it: the computers of a domain or
// workgroup container ("WinNT://NAME"). Every call returns 0 or a directory result code, and is
// thread-safe.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quenlar {

namespace ads_result {
inline constexpr std::uint32_t kSuccess = 0;
// The Win32 error 1355 as a result: the specified domain either does not exist or could not be
// contacted.
inline constexpr std::uint32_t kNoSuchDomain = 0x8007054B;
}  // namespace ads_result

// The workgroup this computer belongs to; its WMI Win32_ComputerSystem says the same.
inline constexpr const char* kLocalWorkgroup = "WORKGROUP";

class TWinNTContainerBackend {
 public:
  virtual ~TWinNTContainerBackend() = default;
  // The names of the "Computer" children of the container `name` (a bare domain or workgroup
  // name). kNoSuchDomain when this route knows no such domain.
  virtual std::uint32_t EnumerateComputers(const std::string& name,
                                           std::vector<std::string>& computers) = 0;
};

// This computer: its own workgroup holds this computer alone.
std::shared_ptr<TWinNTContainerBackend> LocalWinNTContainerBackend();
// Any other computer: no domain can be contacted.
std::shared_ptr<TWinNTContainerBackend> UnreachableWinNTContainerBackend();

}  // namespace quenlar
