#pragma once
// .reg files keep the text of string-type hex values as UTF-16LE, and regedit saves whole files
// in UTF-16LE; in memory every text is UTF-8.
#include <string>
#include <string_view>

namespace quenlar {

// Code units in pairs of bytes (a final odd byte is ignored); an unpaired surrogate becomes
// U+FFFD. A zero code unit becomes a zero byte, so terminators survive the conversion.
std::string Utf16LeToUtf8(std::string_view bytes);
// Malformed UTF-8 bytes become U+FFFD.
std::string Utf8ToUtf16Le(std::string_view text);

}  // namespace quenlar
