#pragma once
// The tokens of a Jet statement text, for the dialect adapter's rewrites: each rewrite changes,
// removes or surrounds tokens, and the text is put together again from them. Internal to the
// adapter (jet_dialect.cpp and the rewrites beside it).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quenlar::jet_tokens {

enum class TKind {
  kSpace,
  kComment,
  kWord,
  kNumber,
  kString,
  kName,
  kParam,
  kOp,
  kOther,
  kRemoved
};

struct TToken {
  TKind kind;
  std::string text;
  std::string suffix;  // inserted after the token; kept when the token is removed
  std::string prefix;  // inserted before the token
};

using TTokens = std::vector<TToken>;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The tokens of `s`; their texts joined give `s` again.
TTokens Tokenize(std::string_view s);

bool Is(const TToken& t, std::string_view word);  // the word `word`, without case
bool IsOp(const TToken& t, std::string_view op);
bool IsEquality(const TToken& t);
// An operator that binds tighter than a comparison, so its operand is not the whole side.
bool BindsTighter(const TToken& t);
// Positions of the tokens that carry meaning (no blanks, comments or removed tokens).
std::vector<std::size_t> Significant(const TTokens& t);
void Remove(TTokens& t, std::size_t i);
// Removes the token and the blank that follows it.
void RemoveWithBlank(TTokens& t, std::size_t i);
// Removes the tokens from..to (token positions, inclusive), blanks between them included.
void RemoveRange(TTokens& t, std::size_t from, std::size_t to);
// The position in `sig` of the parenthesis closing the one at sig position `open`, searched
// before `limit`; kNone when it is not closed there.
std::size_t MatchParen(const TTokens& t, const std::vector<std::size_t>& sig, std::size_t open,
                       std::size_t limit);

}  // namespace quenlar::jet_tokens
