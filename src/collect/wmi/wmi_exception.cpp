/*
 * Turns WMI failure codes into TWmiException with readable text, trying WMI's own message first
 * and the system's second.
 */
#include "collect/wmi/wmi_exception.h"

#include <cstdio>

#include "collect/wmi/wbem_messages.h"
#include "platform/wmi/wbem_error.h"

namespace quenlar {

std::string WbemErrorText(std::int32_t code) {
  // Unsigned, so a negative HRESULT prints as eight hex digits without a sign.
  const auto value = static_cast<std::uint32_t>(code);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", value);
  std::string text = std::string(hex) + ": ";
  if (const char* message = WbemMessage(value)) return text + message;
  if (const char* message = SystemMessage(value)) return text + message;
  return text + "Unknown error 0x" + hex;
}

void CheckWbem(std::int32_t code) {
  // Zero and positive codes return without raising.
  if (code < 0) throw TWmiException(code, WbemErrorText(code));
}

void RaiseWmiException(const EWbemError& error) {
  throw TWmiException(error.Code(), WbemErrorText(error.Code()));
}

}  // namespace quenlar
