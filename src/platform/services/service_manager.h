#pragma once
// A computer's service control manager. The computer name is routed: this computer answers from
// its init system (systemd, or the product's own supervisor where systemd is absent), a lab host
// from its lab services, any other computer as an unreachable Windows computer does (1722).
//
// Every call answers a Windows system error code: 0 on success, otherwise the reason
// (service_error in service_status.h). A manager that cannot do a call at all answers 1 (the
// function is not supported). Names are compared without letter case.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/service_status.h"

namespace quenlar {

namespace service_start {
inline constexpr std::uint32_t kBoot = 0;
inline constexpr std::uint32_t kSystem = 1;
inline constexpr std::uint32_t kAutomatic = 2;
inline constexpr std::uint32_t kDemand = 3;
inline constexpr std::uint32_t kDisabled = 4;
}  // namespace service_start

// A service's configuration as the manager keeps it.
struct TServiceConfig {
  std::string displayName;
  std::string description;
  std::string binaryPath;              // the program, an absolute path
  std::vector<std::string> arguments;  // handed to it one by one, never through a shell
  std::uint32_t startType = service_start::kAutomatic;
  // The account it runs as: empty or "LocalSystem" is the system account (root); otherwise a
  // user name of this computer (".\name" and "name" alike).
  std::string account;
  std::uint32_t waitHintMs = 5000;  // how long a start or stop may take
};

struct TServiceEntry {
  std::string name;
  std::string displayName;
  TServiceStatus status;
};

class TServiceManager {
 public:
  virtual ~TServiceManager() = default;

  // nullptr with `error` set (5 access denied, 1722 unreachable) when the manager cannot be
  // opened; otherwise `error` is 0. Accepts "NAME" or "\\NAME"; empty is this computer.
  static std::unique_ptr<TServiceManager> Open(std::string_view computer, int& error);

  // 0 and the status, or 1060 when the computer has no service of this name.
  virtual int QueryStatus(const std::string& service, TServiceStatus& status) = 0;

  // The calls below answer 1 (not supported) unless a manager offers them.
  // 0 and the configuration, or 1060.
  virtual int QueryConfig(const std::string& service, TServiceConfig& config);
  // Every service the manager knows, in name order.
  virtual int EnumServices(std::vector<TServiceEntry>& services);
  // 1073 when a service of the name exists; 123 for a name that cannot be a service's; 1057
  // for an account that does not exist.
  virtual int CreateService(const std::string& service, const TServiceConfig& config);
  // A running service is stopped first. 1060 when there is none.
  virtual int DeleteService(const std::string& service);
  // 1056 when it runs already; 1058 when it is disabled; 1053 when it did not start within its
  // wait hint. Returns once it runs (or failed to).
  virtual int StartService(const std::string& service);
  // 1062 when it does not run; returns once it has stopped (or its wait hint passed, 1053).
  virtual int StopService(const std::string& service, TServiceStatus& status);
  // The account a service runs as. The password is checked where the account is a lab domain's
  // and otherwise ignored (a local account needs none to run a service); it is never stored,
  // logged or shown. 1057 when the account does not exist.
  virtual int ChangeServiceAccount(const std::string& service, const std::string& account,
                                   const std::string& password);
  // The manager's database lock, as the console takes it around a reconfiguration: 1055 while
  // another holder has it. UnlockDatabase answers 0 when this manager held it.
  virtual int LockDatabase();
  virtual int UnlockDatabase();
};

}  // namespace quenlar
