/*
 * Names the WBEM result codes this layer raises, and carries one of them with its message text in
 * an exception that callers catch and read back through Code().
 */
#pragma once
// A failed WMI call: the HRESULT WMI returns. The client layer turns the code into its text.
#include <cstdint>
#include <string>

#include "util/exception.h"

namespace quenlar {

namespace wbem {
// Each cast turns the unsigned literal into the same 32 bits as a signed value, so these constants
// are negative and compare equal to codes kept as std::int32_t.
constexpr std::int32_t kFailed = static_cast<std::int32_t>(0x80041001);
constexpr std::int32_t kNotFound = static_cast<std::int32_t>(0x80041002);
constexpr std::int32_t kAccessDenied = static_cast<std::int32_t>(0x80041003);
constexpr std::int32_t kInvalidNamespace = static_cast<std::int32_t>(0x8004100E);
constexpr std::int32_t kInvalidClass = static_cast<std::int32_t>(0x80041010);
constexpr std::int32_t kInvalidQuery = static_cast<std::int32_t>(0x80041017);
constexpr std::int32_t kInvalidQueryType = static_cast<std::int32_t>(0x80041018);
constexpr std::int32_t kRpcServerUnavailable = static_cast<std::int32_t>(0x800706BA);
constexpr std::int32_t kAccessDeniedWin32 = static_cast<std::int32_t>(0x80070005);
}  // namespace wbem

class EWbemError : public Exception {
 public:
  EWbemError(std::int32_t code, std::string detail) : Exception(std::move(detail)), code_(code) {}
  const char* ClassName() const noexcept override { return "EWbemError"; }
  std::int32_t Code() const { return code_; }

 private:
  std::int32_t code_;
};

}  // namespace quenlar
