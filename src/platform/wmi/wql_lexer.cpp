/*
 * Turns WQL text into a flat token list in one left-to-right pass. The first character of each
 * token decides whether a name, number, quoted string or symbol is read, and whitespace only
 * separates tokens. Each token keeps its 1-based start so that errors can name a place. Any
 * character outside these classes raises the invalid-query error at once, so a caller gets either
 * a complete list ending in an End token or an exception.
 */
#include "platform/wmi/wql_lexer.h"

#include "platform/wmi/wbem_error.h"

namespace quenlar {

namespace {

// Only ASCII letters and underscore start a name; a byte outside ASCII falls through to the symbol
// branch and is reported as unexpected.
bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsNameChar(char c) {
  return IsNameStart(c) || IsDigit(c);
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string At(std::size_t position) {
  return " at position " + std::to_string(position);
}

}  // namespace

void ThrowWqlSyntax(const std::string& problem) {
  throw EWbemError(wbem::kInvalidQuery, "Invalid query: " + problem);
}

std::vector<TWqlToken> TokenizeWql(const std::string& text) {
  std::vector<TWqlToken> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (IsSpace(c)) {
      ++i;
      continue;
    }
    TWqlToken token;
    token.Position = i + 1;
    if (IsNameStart(c)) {
      std::size_t start = i;
      while (i < text.size() && IsNameChar(text[i])) ++i;
      token.Kind = TWqlTokenKind::Name;
      token.Text = text.substr(start, i - start);
    } else if (IsDigit(c) || (c == '.' && i + 1 < text.size() && IsDigit(text[i + 1]))) {
      std::size_t start = i;
      while (i < text.size() && IsDigit(text[i])) ++i;
      // At most one fraction is read: "3." becomes the number "3." and "2.25" is taken whole.
      if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
      }
      // "3abc" or "1.2.3" is neither a number nor a name.
      if (i < text.size() && (IsNameChar(text[i]) || text[i] == '.')) {
        ThrowWqlSyntax("malformed number" + At(token.Position));
      }
      token.Kind = TWqlTokenKind::Number;
      token.Text = text.substr(start, i - start);
    } else if (c == '\'' || c == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char d = text[i++];
        if (d == c) {
          closed = true;
          break;
        }
        if (d == '\\') {
          // A backslash as the last character leaves closed false, which then yields the
          // unterminated-string error.
          if (i >= text.size()) break;
          char escaped = text[i++];
          if (escaped != '\\' && escaped != '"' && escaped != '\'') {
            ThrowWqlSyntax(std::string("unknown escape \\") + escaped + At(i - 1) +
                           " (a backslash is written \\\\)");
          }
          token.Text += escaped;
        } else {
          token.Text += d;
        }
      }
      if (!closed) ThrowWqlSyntax("unterminated string" + At(token.Position));
      token.Kind = TWqlTokenKind::String;
    } else {
      token.Kind = TWqlTokenKind::Symbol;
      // Two-character operators are tried first so "<=" is not split into "<" and "="; substr
      // stops at the text's end, so a final character gives a one-character string here.
      std::string two = text.substr(i, 2);
      if (two == "<>" || two == "!=" || two == "<=" || two == ">=") {
        token.Text = two;
        i += 2;
      } else if (c == '=' || c == '<' || c == '>' || c == '(' || c == ')' || c == ',' || c == '*' ||
                 c == '+' || c == '-') {
        token.Text = std::string(1, c);
        ++i;
      } else if (c == ';') {
        ThrowWqlSyntax("a semicolon is not part of WQL" + At(token.Position));
      } else {
        ThrowWqlSyntax(std::string("unexpected character '") + c + "'" + At(token.Position));
      }
    }
    tokens.push_back(std::move(token));
  }
  // The End token has empty text and points one past the last character, e.g. position 11 for a
  // 10-character query.
  TWqlToken end;
  end.Position = text.size() + 1;
  tokens.push_back(end);
  return tokens;
}

}  // namespace quenlar
