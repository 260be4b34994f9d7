#pragma once
// Windows' wording of the system error codes and COM results the system meets, in one table:
// the stand-ins answer with these texts, and the WMI client layer describes results by them.
#include <cstdint>
#include <string>

namespace quenlar {

// The text of a Windows system error code (53 → "The network path was not found."), or nullptr
// for a code outside the table.
const char* Win32ErrorMessage(std::uint32_t code);

// The text of a system error code; "Unknown error <code>." for a code outside the table.
std::string SystemErrorText(int code);

// The text of an HRESULT outside WMI's own constants: COM failures, and the Win32 errors
// (0x8007xxxx) of refused or unreachable remote connections. nullptr when the table has none.
const char* SystemResultMessage(std::uint32_t result);

}  // namespace quenlar
