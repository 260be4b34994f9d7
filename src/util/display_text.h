#pragma once
// Texts from outside (remote values, file contents, command-line input) shown on a terminal or
// quoted in an error message: control characters are written as escapes so that a terminal never
// obeys them, and quoted values are cut short so that an error never echoes a whole hostile input.
#include <cstddef>
#include <string>
#include <string_view>

namespace quenlar {

// C0 controls, DEL and the C1 controls (U+0080..U+009F, as UTF-8 or as single bytes) become
// "\xHH" escapes (one per byte); every other byte is kept, backslashes included. With
// `keepLineBreaks`, tabs and the line breaks of multi-line messages (LF, CR LF) stay as they are;
// a lone CR, which would let a text overwrite its own line, is still escaped.
std::string EscapeControlChars(std::string_view text, bool keepLineBreaks = false);

// At most `maxBytes` bytes of `text`, cut at a UTF-8 character boundary, followed by "..." when
// anything was cut, with control characters escaped.
constexpr std::size_t kEchoLimit = 64;
std::string EchoText(std::string_view text, std::size_t maxBytes = kEchoLimit);

}  // namespace quenlar
