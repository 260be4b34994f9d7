#pragma once
// Texts are UTF-8 in memory and Windows-1252 single-byte strings inside binary record files and
// legacy text files, so those files stay byte-compatible with the Windows product.
#include <string>
#include <string_view>

namespace quenlar {

std::string Cp1252ToUtf8(std::string_view bytes);
// Characters without a Windows-1252 form, and malformed UTF-8 bytes, become '?'.
std::string Utf8ToCp1252(std::string_view text);
bool IsValidUtf8(std::string_view bytes);
bool IsCp1252Representable(std::string_view text);

}  // namespace quenlar
