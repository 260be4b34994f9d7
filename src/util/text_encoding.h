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

// .reg files and some settings files hold UTF-16LE text.
// Code units in pairs of bytes (a final odd byte is ignored); an unpaired surrogate becomes
// U+FFFD. A zero code unit becomes a zero byte, so terminators survive the conversion.
std::string Utf16LeToUtf8(std::string_view bytes);
// Malformed UTF-8 bytes become U+FFFD.
std::string Utf8ToUtf16Le(std::string_view text);

}  // namespace quenlar
