#pragma once
// Where a serverless directory path ("LDAP://DC=corp,DC=example") is served: the domain
// controller of the domain its DC= components name. One route answers per call, thread-safe.
#include <memory>
#include <string>

namespace quenlar {

class TDirectoryServerBackend {
 public:
  virtual ~TDirectoryServerBackend() = default;
  // The server URI ("ldap://host:port") for the DNS domain `dnsDomain` ("corp.example"), or
  // empty when this route knows no server for it.
  virtual std::string ServerFor(const std::string& dnsDomain) = 0;
};

// This computer: the server the system's LDAP client configuration (ldap.conf, URI or HOST)
// names, for any domain; empty when it names none.
std::shared_ptr<TDirectoryServerBackend> SystemDirectoryServerBackend();

}  // namespace quenlar
