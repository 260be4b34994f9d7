#pragma once
// A service's status as the service control manager reports it, and the codes its calls answer
// with.
#include <cstdint>

namespace quenlar {

namespace service_state {
inline constexpr std::uint32_t kStopped = 1;
inline constexpr std::uint32_t kStartPending = 2;
inline constexpr std::uint32_t kStopPending = 3;
inline constexpr std::uint32_t kRunning = 4;
inline constexpr std::uint32_t kContinuePending = 5;
inline constexpr std::uint32_t kPausePending = 6;
inline constexpr std::uint32_t kPaused = 7;
}  // namespace service_state

struct TServiceStatus {
  std::uint32_t serviceType = 0x10;  // a service in its own process
  std::uint32_t currentState = service_state::kStopped;
  std::uint32_t controlsAccepted = 0;
  std::uint32_t win32ExitCode = 0;
  std::uint32_t serviceSpecificExitCode = 0;
  std::uint32_t checkPoint = 0;
  std::uint32_t waitHint = 0;
};

// Codes of the service-manager calls (Windows system error codes).
namespace service_error {
inline constexpr int kSuccess = 0;
inline constexpr int kNotSupported = 1;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidName = 123;
inline constexpr int kServiceRequestTimeout = 1053;
inline constexpr int kServiceDatabaseLocked = 1055;
inline constexpr int kServiceAlreadyRunning = 1056;
inline constexpr int kInvalidServiceAccount = 1057;
inline constexpr int kServiceDisabled = 1058;
inline constexpr int kServiceDoesNotExist = 1060;
inline constexpr int kServiceNotActive = 1062;
inline constexpr int kServiceMarkedForDelete = 1072;
inline constexpr int kServiceExists = 1073;
inline constexpr int kRpcServerUnavailable = 1722;
}  // namespace service_error

}  // namespace quenlar
