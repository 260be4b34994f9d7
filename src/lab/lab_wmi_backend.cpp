/*
 * Serves WMI connections to lab hosts. The connector finds the online host, applies its delay and
 * its configured WMI error, and then checks the namespace. It returns a services object bound to
 * that host, a lab snapshot taken at connect time, and a flag for root\cimv2. Each query pays the
 * host's delay again and is answered from LabWmiClass, with RunWql filtering the instances.
 */
#include "lab/lab_wmi_backend.h"

#include "lab/lab_delay.h"
#include "lab/lab_wmi_registry.h"
#include "lab/lab_wmi_view.h"
#include "platform/routing/computer_route.h"
#include "platform/wmi/local_wmi.h"
#include "platform/wmi/wql.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

constexpr int kErrorRpcServerUnavailable = 1722;

bool SameNamespace(std::string space, const char* wanted) {
  for (char& c : space) {
    if (c == '/') c = '\\';
  }
  while (!space.empty() && space.back() == '\\') space.pop_back();
  if (StartsText("\\\\", space)) {
    auto at = space.find('\\', 2);
    space = at == std::string::npos ? std::string() : space.substr(at + 1);
  }
  if (space.empty()) space = "root\\cimv2";
  return SameText(space, wanted);
}

class TLabWmiServices : public TWmiServices {
 public:
  TLabWmiServices(std::shared_ptr<const TLabHost> host, std::shared_ptr<const TLab> lab, bool cimv2)
      : host_(std::move(host)), lab_(std::move(lab)), cimv2_(cimv2) {}

  std::vector<TWmiObject> ExecQuery(const std::string& wql) override {
    LabHostDelay(*host_);
    TWqlQuery query = ParseWql(wql);
    // In root\default only StdRegProv is a class, and a query on it yields no instances.
    if (!cimv2_) {
      if (SameText(query.ClassName, "StdRegProv")) return {};
      throw EWbemError(wbem::kInvalidClass, "Invalid class");
    }
    bool known = false;
    auto instances = LabWmiClass(*host_, query.ClassName, known, lab_->FindDomain(host_->domain));
    if (!known) throw EWbemError(wbem::kInvalidClass, "Invalid class");
    return RunWql(query, instances);
  }

  std::shared_ptr<TStdRegProv> RegistryProvider(TRegProvArch arch) override {
    // A 32-bit Windows has one registry view and ignores a request for either.
    if (host_->hardware.architecture == TLabArchitecture::X86) arch = TRegProvArch::Default;
    return LabWmiRegistryProvider(host_, arch);
  }

 private:
  std::shared_ptr<const TLabHost> host_;
  std::shared_ptr<const TLab> lab_;
  bool cimv2_;
};

class TLabWmiConnector final : public TWmiConnector {
 public:
  explicit TLabWmiConnector(std::shared_ptr<TLabNetwork> lab) : lab_(std::move(lab)) {}

  std::unique_ptr<TWmiServices> Connect(const TWmiConnectParams& params) override {
    auto host = lab_->FindOnlineHost(BareComputerName(params.MachineName));
    // Unknown and offline hosts give the same RPC error, so a caller cannot tell them apart.
    if (host == nullptr) {
      throw EWbemError(wbem::kRpcServerUnavailable, SystemErrorText(kErrorRpcServerUnavailable));
    }
    // The delay comes before the fault check, so a host set to fail still answers slowly.
    LabHostDelay(*host);
    if (host->faults.wmiError != 0) {
      throw EWbemError(static_cast<std::int32_t>(host->faults.wmiError),
                       "WMI refused the connection");
    }
    bool cimv2 = SameNamespace(params.NameSpace, "root\\cimv2");
    if (!cimv2 && !SameNamespace(params.NameSpace, "root\\default")) {
      throw EWbemError(wbem::kInvalidNamespace, "Invalid namespace");
    }
    return std::make_unique<TLabWmiServices>(host, lab_->Lab(), cimv2);
  }

 private:
  std::shared_ptr<TLabNetwork> lab_;
};

}  // namespace

std::shared_ptr<TWmiConnector> LabWmiConnector(std::shared_ptr<TLabNetwork> lab) {
  return std::make_shared<TLabWmiConnector>(std::move(lab));
}

}  // namespace quenlar
