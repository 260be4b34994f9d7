/*
 * Splits statement text into tokens whose texts, joined in order, give back the input exactly,
 * each tagged with a kind. Later rewrites never edit the text itself: they mark tokens as removed
 * or add text to their prefix and suffix. Significant lists the positions of the tokens that carry
 * meaning, and the helpers that take sig positions, such as MatchParen, index through that list. A
 * sig list taken before a removal still includes the removed tokens. The word and operator tests
 * check the kind as well as the text, so quoted or bracketed text never matches a keyword.
 */
#include "storage/jet/jet_tokens.h"

#include <cctype>

#include "util/string_utils.h"

namespace quenlar::jet_tokens {
namespace {

bool IsWordStart(unsigned char c) {
  // Bytes of 0x80 and above count as word characters, so a UTF-8 name stays in one word token.
  return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool IsWordChar(unsigned char c) {
  // '$' may continue a word but cannot start one; at the start of a name it makes a parameter.
  return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Up to the closing `quote`; a doubled quote stands for itself.
std::size_t SkipQuoted(std::string_view s, std::size_t i, char quote) {
  // In 'it''s' the doubled quote is stepped over, and the token ends just after the final quote.
  for (++i; i < s.size(); ++i) {
    if (s[i] != quote) continue;
    if (i + 1 < s.size() && s[i + 1] == quote) {
      ++i;
      continue;
    }
    return i + 1;
  }
  // An unterminated quote runs to the end of the text.
  return s.size();
}

}  // namespace

TTokens Tokenize(std::string_view s) {
  TTokens out;
  std::size_t i = 0;
  const std::size_t n = s.size();
  // Past the end this yields '\0', so lookahead never reads beyond the text.
  auto next = [&](std::size_t k) { return k < n ? s[k] : '\0'; };
  while (i < n) {
    const std::size_t start = i;
    const auto c = static_cast<unsigned char>(s[i]);
    TKind kind = TKind::kOp;
    if (std::isspace(c)) {
      while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      kind = TKind::kSpace;
    } else if (c == '-' && next(i + 1) == '-') {
      while (i < n && s[i] != '\n') ++i;
      kind = TKind::kComment;
    } else if (c == '/' && next(i + 1) == '*') {
      std::size_t end = s.find("*/", i + 2);
      // An unclosed block comment takes in the rest of the text.
      i = end == std::string_view::npos ? n : end + 2;
      kind = TKind::kComment;
    } else if (c == '\'' || c == '"') {
      i = SkipQuoted(s, i, static_cast<char>(c));
      kind = TKind::kString;
    } else if (c == '[' || c == '`') {
      std::size_t end = s.find(c == '[' ? ']' : '`', i + 1);
      // A bracketed name ends at the first closing bracket, and an unclosed one runs to the end of
      // the text.
      i = end == std::string_view::npos ? n : end + 1;
      kind = TKind::kName;
    } else if (c == '#' && s.find('#', i + 1) != std::string_view::npos &&
               s.substr(i + 1, s.find('#', i + 1) - i - 1).find('\n') == std::string_view::npos) {
      // A Jet date literal (#1/31/2009#) stays as it is, slashes included.
      i = s.find('#', i + 1) + 1;
      // Only a '#' that is closed again before any newline starts a literal; a lone '#' falls
      // through to a one-character operator.
      kind = TKind::kOther;
    } else if (IsWordStart(c) || (c == '@' && next(i + 1) == '@')) {
      // "@@" starts a word, so @@IDENTITY is a single word token; a single '@' before a name
      // becomes a parameter further down.
      i += c == '@' ? 2 : 1;
      while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
      kind = TKind::kWord;
    } else if (IsDigit(static_cast<char>(c)) || (c == '.' && IsDigit(next(i + 1)))) {
      while (i < n && (IsDigit(s[i]) || s[i] == '.')) ++i;
      if ((next(i) == 'e' || next(i) == 'E') &&
          (IsDigit(next(i + 1)) ||
           ((next(i + 1) == '+' || next(i + 1) == '-') && IsDigit(next(i + 2))))) {
        // This steps over the 'e' and then the sign or first digit; "1e" without digits leaves the
        // 'e' to start a word.
        i += 2;
        while (i < n && IsDigit(s[i])) ++i;
      }
      kind = TKind::kNumber;
    } else if ((c == ':' || c == '@' || c == '$') &&
               IsWordStart(static_cast<unsigned char>(next(i + 1)))) {
      i += 1;
      while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
      // This covers ":name", "@name" and "$name"; "?" with optional digits, such as "?12", is
      // handled next.
      kind = TKind::kParam;
    } else if (c == '?') {
      ++i;
      while (i < n && IsDigit(s[i])) ++i;
      kind = TKind::kParam;
    } else {
      // The listed two-character operators become one token, and any other character becomes a
      // token of its own.
      static constexpr std::string_view kPairs[] = {"<>", "<=", ">=", "!=", "==", "||", "<<", ">>"};
      i += 1;
      for (std::string_view pair : kPairs) {
        if (s.substr(start, 2) == pair) i = start + 2;
      }
    }
    // Prefix and suffix start empty and are filled only by the rewrites.
    out.push_back({kind, std::string(s.substr(start, i - start)), {}, {}});
  }
  return out;
}

bool Is(const TToken& t, std::string_view word) {
  // Only word tokens match, so 'SELECT' in quotes or [SELECT] in brackets never does.
  return t.kind == TKind::kWord && SameText(t.text, word);
}
bool IsOp(const TToken& t, std::string_view op) {
  return t.kind == TKind::kOp && t.text == op;
}

bool IsEquality(const TToken& t) {
  return IsOp(t, "=") || IsOp(t, "==") || IsOp(t, "<>") || IsOp(t, "!=");
}

// An operator that binds tighter than a comparison, so its operand is not the whole side.
bool BindsTighter(const TToken& t) {
  static constexpr std::string_view kOps[] = {"||", "*", "/",  "%",  "+", "-",
                                              "&",  "|", "<<", ">>", "~", "."};
  if (t.kind == TKind::kOp) {
    for (std::string_view op : kOps) {
      if (t.text == op) return true;
    }
  }
  // COLLATE and MOD are the words treated as binding tighter than a comparison.
  return Is(t, "COLLATE") || Is(t, "MOD");
}

// Positions of the tokens that carry meaning (no blanks, comments or removed tokens).
std::vector<std::size_t> Significant(const TTokens& t) {
  std::vector<std::size_t> sig;
  sig.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != TKind::kSpace && t[i].kind != TKind::kComment &&
        t[i].kind != TKind::kRemoved) {
      sig.push_back(i);
    }
  }
  return sig;
}

void Remove(TTokens& t, std::size_t i) {
  t[i].kind = TKind::kRemoved;
}

// Removes the token and the blank that follows it.
void RemoveWithBlank(TTokens& t, std::size_t i) {
  Remove(t, i);
  // Only a single space token directly after the removed token goes with it; a comment there
  // stays.
  if (i + 1 < t.size() && t[i + 1].kind == TKind::kSpace) Remove(t, i + 1);
}

// Removes the tokens from..to (token positions, inclusive), blanks between them included.
void RemoveRange(TTokens& t, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i <= to; ++i) {
    // Comments in the range are kept, and everything else, blanks included, is marked removed.
    if (t[i].kind != TKind::kComment) Remove(t, i);
  }
}

// The position in `sig` of the parenthesis closing the one at sig position `open`.
std::size_t MatchParen(const TTokens& t, const std::vector<std::size_t>& sig, std::size_t open,
                       std::size_t limit) {
  int depth = 0;
  // `limit` is exclusive, and kNone comes back when the parenthesis is not closed before it. For
  // "( a ( b ) )" with open at 0, depth rises to 2 and falls back to 0 at position 6.
  for (std::size_t k = open; k < limit; ++k) {
    if (IsOp(t[sig[k]], "(")) ++depth;
    if (IsOp(t[sig[k]], ")") && --depth == 0) return k;
  }
  return kNone;
}

}  // namespace quenlar::jet_tokens
