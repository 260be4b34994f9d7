#pragma once
// A database-style connection to one computer's WMI namespace; queries run through it.
#include <memory>
#include <string>

#include "collect/wmi/wmi_component.h"

namespace quenlar {

class TWmiConnection {
 public:
  TWmiConnection() = default;

  const std::string& MachineName() const { return component_.MachineName(); }
  void SetMachineName(const std::string& name) { component_.SetMachineName(name); }
  const std::string& NameSpace() const { return component_.NameSpace(); }
  void SetNameSpace(const std::string& nameSpace) { component_.SetNameSpace(nameSpace); }
  TWmiCredentials& GetCredentials() { return component_.Credentials(); }
  const TWmiCredentials& GetCredentials() const { return component_.Credentials(); }

  // Open raises TWmiException when the computer refuses or cannot be reached.
  void Open() { component_.SetActive(true); }
  void Close() { component_.SetActive(false); }
  bool Connected() const { return component_.Active(); }
  void SetConnected(bool connected) { component_.SetActive(connected); }

  // The services of the open connection, or nullptr.
  TWmiServices* Services() const { return component_.Services(); }
  TWmiComponent& Component() { return component_; }

 private:
  TWmiComponent component_;
};

}  // namespace quenlar
