#include "collect/wmi/wmi_component.h"

#include <algorithm>

#include "collect/wmi/wmi_exception.h"
#include "collect/wmi/wmi_thread.h"

namespace quenlar {

namespace {

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a stray continuation byte).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string CutToWideLength(const std::string& text, std::size_t maxUnits) {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(text[pos]));
    // Characters beyond the basic plane take a surrogate pair.
    const std::size_t width = length == 4 ? 2 : 1;
    if (units + width > maxUnits) break;
    units += width;
    pos = std::min(text.size(), pos + length);
  }
  return text.substr(0, pos);
}

TWmiAbstract::TWmiAbstract() {
  credentials_.SetOnChange([this] { SetActive(false); });
}

TWmiAbstract::~TWmiAbstract() {
  credentials_.SetOnChange(nullptr);
}

void TWmiAbstract::SetMachineName(const std::string& name) {
  if (name == machineName_) return;
  SetActive(false);
  machineName_ = name;
}

void TWmiAbstract::SetNameSpace(const std::string& nameSpace) {
  if (nameSpace == nameSpace_) return;
  SetActive(false);
  nameSpace_ = nameSpace;
}

TWmiConnectParams TWmiAbstract::ConnectParams() const {
  TWmiConnectParams params;
  params.MachineName = CutToWideLength(machineName_, kWmiMaxNameLength);
  params.NameSpace = CutToWideLength(nameSpace_, kWmiMaxNameLength);
  params.UserName = CutToWideLength(credentials_.UserName(), kWmiMaxNameLength);
  params.Password = CutToWideLength(credentials_.Password(), kWmiMaxNameLength);
  params.Locale = credentials_.Locale();
  params.Authority = credentials_.Authority();
  params.Options = credentials_.NamedValues();
  return params;
}

void TWmiAbstract::SetActive(bool active) {
  if (active == Active()) return;
  if (active) {
    // The platform connection impersonates the caller already; there is no security
    // blanket to set, and no privilege to enable.
    services_ = Connect(ConnectParams());
  } else {
    services_.reset();
    Deactivated();
  }
}

std::unique_ptr<TWmiServices> TWmiAbstract::Connect(const TWmiConnectParams& params) {
  EnsureWmiThreadSetUp();
  try {
    std::unique_ptr<TWmiServices> services = ConnectWmiServices(params);
    // A connection that yields nothing is a failed call, not a connected component.
    if (!services) CheckWbem(static_cast<std::int32_t>(0x80041001));
    return services;
  } catch (const EWbemError& error) {
    RaiseWmiException(error);
  }
}

}  // namespace quenlar
