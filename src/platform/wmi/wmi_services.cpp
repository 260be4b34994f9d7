#include "platform/wmi/wmi_services.h"

#include <utility>

#include "platform/routing/backend_table.h"
#include "platform/system/process_context.h"
#include "platform/system/system_error_text.h"
#include "platform/wmi/local_wmi.h"
#include "platform/wmi/wmi_connector.h"
#include "platform/wmi/wql.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// WBEM_E_LOCAL_CREDENTIALS: Windows refuses a user name or password on a local connection.
constexpr std::int32_t kLocalCredentials = static_cast<std::int32_t>(0x80041064);
constexpr int kErrorRpcServerUnavailable = 1722;

enum class TWmiNameSpace { CimV2, Default };

// "\\.\root\cimv2", "//server/root/cimv2" and "ROOT\CIMV2" all name root\cimv2; an empty
// namespace is the default one, as on Windows.
std::string NormalizeNameSpace(const std::string& nameSpace) {
  std::string name = ReplaceAll(Trim(nameSpace), "/", "\\");
  if (name.rfind("\\\\", 0) == 0) {
    std::size_t end = name.find('\\', 2);
    name = end == std::string::npos ? std::string() : name.substr(end + 1);
  }
  while (!name.empty() && name.back() == '\\') name.pop_back();
  return name.empty() ? std::string("root\\cimv2") : name;
}

[[noreturn]] void ThrowInvalidClass(const std::string& className) {
  throw EWbemError(wbem::kInvalidClass, "Invalid class: " + className);
}

// This computer, answered by the local provider.
class TLocalWmiServices final : public TWmiServices {
 public:
  explicit TLocalWmiServices(TWmiNameSpace nameSpace) : nameSpace_(nameSpace) {}

  std::vector<TWmiObject> ExecQuery(const std::string& wql) override {
    TWqlQuery query = ParseWql(wql);
    if (nameSpace_ == TWmiNameSpace::Default) {
      // root\default holds the registry provider, a class with methods and no instances.
      if (!SameText(query.ClassName, "StdRegProv")) ThrowInvalidClass(query.ClassName);
      return {};
    }
    bool known = false;
    std::vector<TWmiObject> instances = LocalWmiClass(query.ClassName, known);
    if (!known) ThrowInvalidClass(query.ClassName);
    return RunWql(query, instances);
  }

  std::shared_ptr<TStdRegProv> RegistryProvider(TRegProvArch arch) override {
    // Windows keeps StdRegProv in root\default; the collection also asks for it on the
    // root\cimv2 connection, so both answer.
    return LocalRegistryProvider(arch);
  }

 private:
  TWmiNameSpace nameSpace_;
};

class TLocalWmiConnector final : public TWmiConnector {
 public:
  std::unique_ptr<TWmiServices> Connect(const TWmiConnectParams& params) override {
    if (!params.UserName.empty() || !params.Password.empty()) {
      throw EWbemError(kLocalCredentials, "User credentials cannot be used for local connections");
    }
    std::string name = NormalizeNameSpace(params.NameSpace);
    if (SameText(name, "root\\cimv2")) {
      return std::make_unique<TLocalWmiServices>(TWmiNameSpace::CimV2);
    }
    if (SameText(name, "root\\default")) {
      return std::make_unique<TLocalWmiServices>(TWmiNameSpace::Default);
    }
    throw EWbemError(wbem::kInvalidNamespace, "Invalid namespace: " + params.NameSpace);
  }
};

class TUnreachableWmiConnector final : public TWmiConnector {
 public:
  std::unique_ptr<TWmiServices> Connect(const TWmiConnectParams&) override {
    throw EWbemError(wbem::kRpcServerUnavailable, SystemErrorText(kErrorRpcServerUnavailable));
  }
};

}  // namespace

std::shared_ptr<TWmiConnector> LocalWmiConnector() {
  return std::make_shared<TLocalWmiConnector>();
}

std::shared_ptr<TWmiConnector> UnreachableWmiConnector() {
  return std::make_shared<TUnreachableWmiConnector>();
}

std::unique_ptr<TWmiServices> ConnectWmiServices(const TWmiConnectParams& params) {
  std::shared_ptr<const TBackendTable> table = CurrentBackends();
  return table->ForComputer(params.MachineName).wmi->Connect(params);
}

}  // namespace quenlar
