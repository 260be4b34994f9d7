/*
 * Translates one Jet statement text into SQLite's dialect. The text is tokenized once, and a fixed
 * series of passes then runs over the same token list: DDL column types, TOP, @@IDENTITY, UCASE
 * comparisons, TRUE and FALSE in conditions, logical values, and division. Each pass looks at the
 * significant tokens and edits tokens in place, by changing their text or kind, appending to their
 * suffix or removing them. The final loop joins each token's prefix, text and suffix, drops the
 * text of removed tokens and turns double-quoted literals into single-quoted ones; ';'-separated
 * statements pass through in one text.
 */
#include "storage/jet/jet_dialect.h"

#include <cstddef>
#include <vector>

#include "storage/jet/jet_logical_values.h"
#include "storage/jet/jet_tokens.h"

namespace quenlar {
namespace {

using jet_tokens::BindsTighter;
using jet_tokens::Is;
using jet_tokens::IsEquality;
using jet_tokens::IsOp;
using jet_tokens::kNone;
using jet_tokens::MatchParen;
using jet_tokens::Remove;
using jet_tokens::RemoveRange;
using jet_tokens::RemoveWithBlank;
using jet_tokens::Significant;
using jet_tokens::TKind;
using jet_tokens::TToken;
using jet_tokens::TTokens;

// SELECT [DISTINCT] TOP n … → SELECT [DISTINCT] … LIMIT n, at the end of that SELECT.
void RewriteTop(TTokens& t) {
  const auto sig = Significant(t);
  for (std::size_t k = 0; k < sig.size(); ++k) {
    if (!Is(t[sig[k]], "SELECT")) continue;
    std::size_t j = k + 1;
    if (j < sig.size() &&
        (Is(t[sig[j]], "DISTINCT") || Is(t[sig[j]], "ALL") || Is(t[sig[j]], "DISTINCTROW"))) {
      ++j;
    }
    // TOP needs a numeric count to be rewritten; TOP n PERCENT is left as it stands.
    if (j + 1 >= sig.size() || !Is(t[sig[j]], "TOP") || t[sig[j + 1]].kind != TKind::kNumber) {
      continue;
    }
    if (j + 2 < sig.size() && Is(t[sig[j + 2]], "PERCENT")) continue;
    // Finds the last token of this SELECT by stopping at the ')' that closes an enclosing subquery
    // or at a ';'. In "(SELECT TOP 1 Id FROM T ORDER BY Id)" the LIMIT therefore lands inside the
    // parentheses.
    int depth = 0;
    std::size_t last = sig[j + 1];
    for (std::size_t m = j + 2; m < sig.size(); ++m) {
      const TToken& tok = t[sig[m]];
      if (IsOp(tok, "(")) ++depth;
      if (IsOp(tok, ")") && depth-- == 0) break;
      if (IsOp(tok, ";") && depth == 0) break;
      last = sig[m];
    }
    const std::string count = t[sig[j + 1]].text;
    RemoveWithBlank(t, sig[j]);
    RemoveWithBlank(t, sig[j + 1]);
    // Added as a suffix, so it follows that token even when a later pass changes the token's text:
    // "SELECT TOP 5 Name FROM T ORDER BY Name" becomes "SELECT Name FROM T ORDER BY Name LIMIT 5".
    t[last].suffix += " LIMIT " + count;
  }
}

void RewriteIdentity(TTokens& t) {
  for (TToken& tok : t) {
    // The kind becomes kOther so later passes do not read the function call as a word.
    if (Is(tok, "@@IDENTITY")) {
      tok.text = "last_insert_rowid()";
      tok.kind = TKind::kOther;
    }
  }
}

// UCASE(x) = UCASE(y) → x = y COLLATE NOCASE, so that an index on x serves the lookup; any
// other UCASE( → UPPER(. Only equality: NOCASE orders by lower case, UCASE by upper case.
void RewriteUcase(TTokens& t) {
  const auto sig = Significant(t);
  const std::size_t size = sig.size();
  for (std::size_t k = 0; k + 1 < size; ++k) {
    if (!Is(t[sig[k]], "UCASE") || !IsOp(t[sig[k + 1]], "(")) continue;
    // A name after '.' is a qualified column, not the function.
    if (k > 0 && IsOp(t[sig[k - 1]], ".")) continue;
    const std::size_t close1 = MatchParen(t, sig, k + 1, size);
    const std::size_t eq = close1 == kNone ? kNone : close1 + 1;
    // Only the form UCASE(x), an equality operator, then UCASE(y) with its own balanced
    // parentheses is paired.
    bool pair = eq != kNone && eq + 2 < size && IsEquality(t[sig[eq]]) &&
                Is(t[sig[eq + 1]], "UCASE") && IsOp(t[sig[eq + 2]], "(");
    std::size_t close2 = pair ? MatchParen(t, sig, eq + 2, size) : kNone;
    // If a neighbour binds tighter than the comparison, that UCASE call is an operand of that
    // operator rather than a side of the equality, so the pair is left as UPPER calls.
    pair = pair && close2 != kNone && !(k > 0 && BindsTighter(t[sig[k - 1]])) &&
           !(close2 + 1 < size && BindsTighter(t[sig[close2 + 1]]));
    if (!pair) {
      t[sig[k]].text = "UPPER";
      continue;
    }
    // Drop the function names; keep the parentheses only around an expression.
    RemoveRange(t, sig[k], sig[k + 1] - 1);
    // close1 == k + 3 means the argument is a single token, so its parentheses go too:
    // "UCASE(Name) = UCASE(:n)" becomes "Name = :n COLLATE NOCASE", while "UCASE(a || b)" keeps
    // "(a || b)".
    if (close1 == k + 3) {
      Remove(t, sig[k + 1]);
      Remove(t, sig[close1]);
    }
    RemoveRange(t, sig[eq + 1], sig[eq + 2] - 1);
    if (close2 == eq + 4) {
      Remove(t, sig[eq + 2]);
      Remove(t, sig[close2]);
    }
    // Added to the second ')' even when that token was removed, because the output keeps the
    // suffixes of removed tokens.
    t[sig[close2]].suffix += " COLLATE NOCASE";
  }
}

// Jet's TRUE is -1. In a condition a comparison with TRUE or FALSE becomes a test for non-zero
// or zero, so that any non-zero value (1 from an OR, say) counts as true.
void RewriteBooleans(TTokens& t) {
  const auto sig = Significant(t);
  // An open WHERE, ON, HAVING or CASE WHEN at a given nesting depth; comparisons with TRUE or
  // FALSE are rewritten only while such a clause is open.
  struct TClause {
    int depth;
    bool when;  // CASE WHEN … THEN
  };
  std::vector<TClause> clauses;
  int depth = 0;
  auto endClausesAt = [&](int d) {
    while (!clauses.empty() && clauses.back().depth >= d) clauses.pop_back();
  };
  for (std::size_t k = 0; k < sig.size(); ++k) {
    TToken& tok = t[sig[k]];
    if (IsOp(tok, "(")) {
      ++depth;
    } else if (IsOp(tok, ")")) {
      // A closing parenthesis ends every clause opened inside it.
      --depth;
      endClausesAt(depth + 1);
    } else if (IsOp(tok, ";")) {
      clauses.clear();
      depth = 0;
    } else if (tok.kind != TKind::kWord) {
      continue;
    } else if (Is(tok, "WHERE") || Is(tok, "ON") || Is(tok, "HAVING")) {
      endClausesAt(depth);
      clauses.push_back({depth, false});
    } else if (Is(tok, "WHEN")) {
      clauses.push_back({depth, true});
    } else if (Is(tok, "THEN")) {
      if (!clauses.empty() && clauses.back().depth == depth && clauses.back().when) {
        clauses.pop_back();
      }
    } else if (Is(tok, "ORDER") || Is(tok, "GROUP") || Is(tok, "LIMIT") || Is(tok, "SET") ||
               Is(tok, "VALUES") || Is(tok, "UNION") || Is(tok, "INTERSECT") || Is(tok, "EXCEPT")) {
      // These words end the condition at this depth, so the "SET Active = TRUE" of an UPDATE lies
      // outside any clause.
      endClausesAt(depth);
    } else if (Is(tok, "TRUE") || Is(tok, "FALSE")) {
      const TToken* prev = k > 0 ? &t[sig[k - 1]] : nullptr;
      const TToken* next = k + 1 < sig.size() ? &t[sig[k + 1]] : nullptr;
      if (prev && IsOp(*prev, ".")) continue;
      if (next && IsOp(*next, "(")) continue;
      // SQLite's own IS TRUE already means non-zero.
      if (prev && (Is(*prev, "IS") || (Is(*prev, "NOT") && k > 1 && Is(t[sig[k - 2]], "IS")))) {
        continue;
      }
      const bool isTrue = Is(tok, "TRUE");
      TToken* op = nullptr;
      if (!clauses.empty()) {
        // The equality must take the literal directly: in "x = TRUE + 1" the '+' binds tighter, so
        // the literal just becomes -1.
        if (prev && IsEquality(*prev) && !(next && BindsTighter(*next))) {
          op = &t[sig[k - 1]];
        } else if (next && IsEquality(*next) && !(prev && BindsTighter(*prev))) {
          op = &t[sig[k + 1]];
        }
      }
      if (op) {
        const bool equal = op->text == "=" || op->text == "==";
        // "Active = TRUE" becomes "Active <> 0", "Active = FALSE" becomes "Active = 0" and "Active
        // <> FALSE" becomes "Active <> 0".
        op->text = (equal == isTrue) ? "<>" : "=";
        tok.text = "0";
      } else {
        // "a -TRUE" must not become the comment "a --1".
        const bool afterMinus =
            sig[k] > 0 && t[sig[k] - 1].kind == TKind::kOp && t[sig[k] - 1].text.back() == '-';
        // Outside a condition the literal takes Jet's own values: "SET Active = TRUE" becomes "SET
        // Active = -1".
        tok.text = isTrue ? (afterMinus ? " -1" : "-1") : "0";
      }
      tok.kind = TKind::kOther;
    }
  }
}

// Jet's / always divides in floating point; "* 1.0" keeps the order of evaluation.
void RewriteDivision(TTokens& t) {
  for (TToken& tok : t) {
    if (IsOp(tok, "/")) {
      // "7 / 2" now yields 3.5, as in Jet, instead of the 3 that SQLite's integer division gives.
      tok.text = "* 1.0 /";
      tok.kind = TKind::kOther;
    }
  }
}

// Jet's text types; each one gets COLLATE NOCASE in RewriteColumn unless a COLLATE is already
// given.
bool IsTextType(const TToken& t) {
  static constexpr std::string_view kTypes[] = {
      "TEXT",   "VARCHAR", "CHAR", "CHARACTER",    "NVARCHAR", "NCHAR",   "NTEXT",
      "STRING", "MEMO",    "NOTE", "ALPHANUMERIC", "LONGTEXT", "LONGCHAR"};
  for (std::string_view type : kTypes) {
    if (Is(t, type)) return true;
  }
  return false;
}

// One column definition: sig positions [from, to).
void RewriteColumn(TTokens& t, const std::vector<std::size_t>& sig, std::size_t from,
                   std::size_t to, bool mayBeKey) {
  // `from` is the column name and from + 1 its type; a definition without a type word is left
  // alone.
  if (to - from < 2 || t[sig[from + 1]].kind != TKind::kWord) return;
  TToken& type = t[sig[from + 1]];
  std::size_t typeEnd = from + 1;
  // A size such as TEXT(50) belongs to the type, so the modifiers start after its ')'.
  if (typeEnd + 1 < to && IsOp(t[sig[typeEnd + 1]], "(")) {
    const std::size_t close = MatchParen(t, sig, typeEnd + 1, to);
    if (close == kNone) return;
    typeEnd = close;
  }
  // Jet's WITH COMPRESSION on text columns means nothing to SQLite.
  for (std::size_t k = typeEnd + 1; k + 1 < to; ++k) {
    if (Is(t[sig[k]], "WITH") && (Is(t[sig[k + 1]], "COMPRESSION") || Is(t[sig[k + 1]], "COMP"))) {
      // Removes everything from just after the preceding token through COMPRESSION, so the blanks
      // before WITH go as well.
      RemoveRange(t, sig[k - 1] + 1, sig[k + 1]);
    }
  }
  if (Is(type, "COUNTER") || Is(type, "AUTOINCREMENT")) {
    type.text = "INTEGER";
    // Drops a seed and step such as COUNTER(1, 1), which INTEGER does not take.
    if (typeEnd > from + 1) RemoveRange(t, sig[from + 1] + 1, sig[typeEnd]);
    for (std::size_t k = typeEnd + 1; k + 1 < to; ++k) {
      if (Is(t[sig[k]], "PRIMARY") && Is(t[sig[k + 1]], "KEY")) {
        std::size_t key = k + 1;
        if (key + 1 < to && (Is(t[sig[key + 1]], "ASC") || Is(t[sig[key + 1]], "DESC"))) ++key;
        // An explicit key gets AUTOINCREMENT after KEY, or after ASC or DESC: "Id COUNTER PRIMARY
        // KEY" becomes "Id INTEGER PRIMARY KEY AUTOINCREMENT".
        t[sig[key]].suffix += " AUTOINCREMENT";
        return;
      }
    }
    // Jet numbers a COUNTER column in any case; in SQLite only the row id numbers itself.
    if (mayBeKey) type.text = "INTEGER PRIMARY KEY AUTOINCREMENT";
    return;
  }
  if (IsTextType(type)) {
    for (std::size_t k = typeEnd + 1; k < to; ++k) {
      if (Is(t[sig[k]], "COLLATE")) return;
    }
    // Placed after the size when there is one: "Name TEXT(50)" becomes "Name TEXT(50) COLLATE
    // NOCASE".
    t[sig[typeEnd]].suffix += " COLLATE NOCASE";
  }
}

bool IsTableConstraint(const TToken& t) {
  return Is(t, "CONSTRAINT") || Is(t, "PRIMARY") || Is(t, "UNIQUE") || Is(t, "FOREIGN") ||
         Is(t, "CHECK");
}

bool Contains(const TTokens& t, const std::vector<std::size_t>& sig, std::size_t from,
              std::size_t to, std::string_view word) {
  for (std::size_t k = from; k < to; ++k) {
    if (Is(t[sig[k]], word)) return true;
  }
  return false;
}

// CREATE TABLE name (…): the column definitions between the outer parentheses.
void RewriteCreateTable(TTokens& t, const std::vector<std::size_t>& sig, std::size_t begin,
                        std::size_t end) {
  std::size_t open = begin;
  while (open < end && !IsOp(t[sig[open]], "(")) ++open;
  const std::size_t close = open < end ? MatchParen(t, sig, open, end) : kNone;
  if (close == kNone) return;
  std::vector<std::pair<std::size_t, std::size_t>> items;
  int depth = 0;
  std::size_t itemStart = open + 1;
  // Splits the list at commas outside nested parentheses into [from, to) items; the outer ')' ends
  // the last item.
  for (std::size_t k = open + 1; k <= close; ++k) {
    const TToken& tok = t[sig[k]];
    if (IsOp(tok, "(")) ++depth;
    if (IsOp(tok, ")") && k != close) --depth;
    if ((IsOp(tok, ",") && depth == 0) || k == close) {
      if (k > itemStart) items.emplace_back(itemStart, k);
      itemStart = k + 1;
    }
  }
  bool hasKey = false;
  // A PRIMARY anywhere in the table, in a column or a constraint, stops any COUNTER from being
  // made the key.
  for (auto [from, to] : items) hasKey = hasKey || Contains(t, sig, from, to, "PRIMARY");
  for (auto [from, to] : items) {
    if (IsTableConstraint(t[sig[from]])) continue;
    const bool counter = to - from >= 2 &&
                         (Is(t[sig[from + 1]], "COUNTER") || Is(t[sig[from + 1]], "AUTOINCREMENT"));
    RewriteColumn(t, sig, from, to, !hasKey);
    // Once one COUNTER has become the key, any later ones stay plain INTEGER. "CREATE TABLE T (Id
    // COUNTER, Name TEXT(50))" gives "Id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(50) COLLATE
    // NOCASE".
    if (counter) hasKey = true;
  }
}

// Works through each ';'-separated statement; only CREATE TABLE and ALTER TABLE … ADD are changed.
void RewriteDdl(TTokens& t) {
  const auto sig = Significant(t);
  std::size_t begin = 0;
  while (begin < sig.size()) {
    std::size_t end = begin;
    while (end < sig.size() && !IsOp(t[sig[end]], ";")) ++end;
    std::size_t k = begin;
    if (Is(t[sig[k]], "CREATE")) {
      ++k;
      if (k < end && (Is(t[sig[k]], "TEMP") || Is(t[sig[k]], "TEMPORARY"))) ++k;
      if (k < end && Is(t[sig[k]], "TABLE")) RewriteCreateTable(t, sig, k + 1, end);
    } else if (Is(t[sig[k]], "ALTER") && k + 1 < end && Is(t[sig[k + 1]], "TABLE")) {
      k += 2;
      while (k < end && !Is(t[sig[k]], "ADD")) ++k;
      // ADD CONSTRAINT adds no column, so it is skipped.
      if (k + 1 < end && !Is(t[sig[k + 1]], "CONSTRAINT")) {
        ++k;
        if (Is(t[sig[k]], "COLUMN")) ++k;
        // A column added by ALTER TABLE never becomes the key, because mayBeKey is false.
        RewriteColumn(t, sig, k, end, false);
      }
    }
    begin = end + 1;
  }
}

// Jet's "…" is a text literal, not a name as in SQLite.
std::string SingleQuoted(std::string_view doubleQuoted) {
  // Doubled double quotes collapse to one and single quotes are doubled: "it's ""x""" becomes
  // 'it''s "x"'.
  std::string out = "'";
  std::string_view inner = doubleQuoted.substr(1);
  if (!inner.empty() && inner.back() == '"') inner.remove_suffix(1);
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
    if (inner[i] == '\'') out += '\'';
    out += inner[i];
  }
  return out + "'";
}

}  // namespace

// The passes run in this fixed order over one token list, with RewriteDdl seeing the tokens before
// any other pass.
std::string TranslateJetSql(std::string_view jetSql) {
  TTokens tokens = jet_tokens::Tokenize(jetSql);
  RewriteDdl(tokens);
  RewriteTop(tokens);
  RewriteIdentity(tokens);
  RewriteUcase(tokens);
  RewriteBooleans(tokens);
  jet_tokens::RewriteLogicalValues(tokens);
  RewriteDivision(tokens);
  std::string out;
  out.reserve(jetSql.size() + 32);
  for (const TToken& tok : tokens) {
    out += tok.prefix;
    // Only double-quoted strings are converted; single-quoted ones are already SQLite literals.
    if (tok.kind == TKind::kString && tok.text.front() == '"') {
      out += SingleQuoted(tok.text);
    } else if (tok.kind != TKind::kRemoved) {
      out += tok.text;
    }
    // A removed token still contributes its prefix and suffix, which may carry text that a pass
    // appended to it.
    out += tok.suffix;
  }
  return out;
}

}  // namespace quenlar
