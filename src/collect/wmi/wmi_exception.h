#pragma once
// The error every WMI call of the client layer raises: the HRESULT of the failed call and its
// text ("8-digit hex code: message").
#include <cstdint>
#include <string>

#include "util/exception.h"

namespace quenlar {

class EWbemError;

class TWmiException : public Exception {
 public:
  // Errors the layer detects itself (bad data, inactive component) carry code 0.
  explicit TWmiException(std::string message) : Exception(std::move(message)) {}
  TWmiException(std::int32_t code, std::string message)
      : Exception(std::move(message)), code_(code) {}
  const char* ClassName() const noexcept override { return "TWmiException"; }
  std::int32_t Code() const { return code_; }

 private:
  std::int32_t code_ = 0;
};

// Misuse of a query (no WQL, no connection, unknown field). Reported under the class name the
// data-set errors of the collection logs have always shown.
class EWmiDatabaseError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EDatabaseError"; }
};

// "800706BA: The RPC server is unavailable." — the code as 8 upper-case hex digits, ": " and
// the WMI description of the code, else the system's message for it.
std::string WbemErrorText(std::int32_t code);

// Raises TWmiException(code, WbemErrorText(code)) for a failure code (negative), returns
// otherwise.
void CheckWbem(std::int32_t code);

// The same exception for a failed platform call.
[[noreturn]] void RaiseWmiException(const EWbemError& error);

}  // namespace quenlar
