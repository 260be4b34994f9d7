#pragma once
// The connectable WMI component: computer, namespace and credentials, connected while it holds
// a services object. Changing where or as whom it connects drops the connection.
#include <memory>
#include <string>
#include <vector>

#include "collect/wmi/wmi_credentials.h"
#include "platform/wmi/wmi_services.h"

namespace quenlar {

class TWmiAbstract {
 public:
  TWmiAbstract();
  virtual ~TWmiAbstract();
  TWmiAbstract(const TWmiAbstract&) = delete;
  TWmiAbstract& operator=(const TWmiAbstract&) = delete;

  // Empty = this computer.
  const std::string& MachineName() const { return machineName_; }
  void SetMachineName(const std::string& name);
  const std::string& NameSpace() const { return nameSpace_; }
  void SetNameSpace(const std::string& nameSpace);
  TWmiCredentials& Credentials() { return credentials_; }
  const TWmiCredentials& Credentials() const { return credentials_; }
  // Privilege names to enable after connecting. Nothing here asks for any, and the platform
  // grants none, so they are recorded only.
  const std::vector<std::string>& Privileges() const { return privileges_; }
  void SetPrivileges(std::vector<std::string> privileges) { privileges_ = std::move(privileges); }

  bool Active() const { return services_ != nullptr; }
  // Connecting raises TWmiException when the computer refuses or cannot be reached.
  void SetActive(bool active);

  // The connected services, or nullptr.
  TWmiServices* Services() const { return services_.get(); }

  // The parameters a connection is made with: names cut to what WMI accepts.
  TWmiConnectParams ConnectParams() const;

  // Connects through the platform's routing (test doubles plug in there, per facility), turning
  // a platform failure into TWmiException.
  static std::unique_ptr<TWmiServices> Connect(const TWmiConnectParams& params);

 protected:
  // Runs after the services object is released.
  virtual void Deactivated() {}

 private:
  std::string machineName_;
  std::string nameSpace_ = "root\\cimv2";
  TWmiCredentials credentials_;
  std::vector<std::string> privileges_;
  std::unique_ptr<TWmiServices> services_;
};

// The component the connection owns and the registry builds on. Event sinks and the
// directory-service information of the Windows product are not used by the collection.
class TWmiComponent : public TWmiAbstract {};

// Longest machine name, namespace, user and password passed to WMI, in UTF-16 code units.
constexpr std::size_t kWmiMaxNameLength = 254;
// `text` cut to at most `maxUnits` UTF-16 code units, never inside a character.
std::string CutToWideLength(const std::string& text, std::size_t maxUnits);

}  // namespace quenlar
