#pragma once
// A rewrite of the dialect adapter (jet_dialect.cpp).
#include "storage/jet/jet_tokens.h"

namespace quenlar::jet_tokens {

// Jet's logical and comparison operators yield -1 for true where SQLite's yield 1. Where such
// an expression is a value rather than a condition (the value of a SET assignment, a column of
// a SELECT list, an inserted value, or a parenthesised part or CASE result of one), it is
// negated: -(a OR b) is -1 or 0 as Jet's a OR b is, and NULL stays NULL. Arguments of
// function calls and conditions are left as they are.
void RewriteLogicalValues(TTokens& t);

}  // namespace quenlar::jet_tokens
