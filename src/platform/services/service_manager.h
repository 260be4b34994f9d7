#pragma once
// A computer's service control manager, opened for status queries. The computer name is routed:
// this computer answers from its init system, a lab host from its lab services, any other
// computer as an unreachable Windows computer does (1722).
#include <memory>
#include <string>
#include <string_view>

#include "platform/services/service_status.h"

namespace quenlar {

class TServiceManager {
 public:
  virtual ~TServiceManager() = default;

  // nullptr with `error` set (5 access denied, 1722 unreachable) when the manager cannot be
  // opened; otherwise `error` is 0. Accepts "NAME" or "\\NAME"; empty is this computer.
  static std::unique_ptr<TServiceManager> Open(std::string_view computer, int& error);

  // 0 and the status, or 1060 when the computer has no service of this name (letter case
  // ignored).
  virtual int QueryStatus(const std::string& service, TServiceStatus& status) = 0;
};

}  // namespace quenlar
