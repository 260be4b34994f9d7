// The system-message table lives with the platform, whose stand-ins answer with the same texts.
#include "collect/wmi/wbem_messages.h"
#include "platform/system/system_error_text.h"

namespace quenlar {

const char* SystemMessage(std::uint32_t code) {
  return SystemResultMessage(code);
}

}  // namespace quenlar
