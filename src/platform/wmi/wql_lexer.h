#pragma once
// Splits WQL text into names, numbers, quoted strings and operator symbols.
#include <cstddef>
#include <string>
#include <vector>

namespace quenlar {

enum class TWqlTokenKind { Name, Number, String, Symbol, End };

struct TWqlToken {
  TWqlTokenKind Kind = TWqlTokenKind::End;
  std::string Text;          // a string's text without quotes and escapes
  std::size_t Position = 0;  // 1-based character position, for error texts
};

// Raises EWbemError(0x80041017) for characters WQL does not know, an unterminated string or an
// unknown escape. The last token is always End.
std::vector<TWqlToken> TokenizeWql(const std::string& text);

// Raises the invalid-query error with a description of the problem.
[[noreturn]] void ThrowWqlSyntax(const std::string& problem);

}  // namespace quenlar
