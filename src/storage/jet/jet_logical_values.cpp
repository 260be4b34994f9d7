#include "storage/jet/jet_logical_values.h"

#include <initializer_list>
#include <utility>

namespace quenlar::jet_tokens {
namespace {

class TLogicalValues {
 public:
  explicit TLogicalValues(TTokens& t) : t_(t), sig_(Significant(t)) {}

  void Rewrite() {
    for (std::size_t k = 0; k < sig_.size(); ++k) {
      const TToken& tok = At(k);
      if (Is(tok, "SELECT")) {
        std::size_t start = k + 1;
        while (start < sig_.size() && (Is(At(start), "DISTINCT") || Is(At(start), "ALL") ||
                                       Is(At(start), "DISTINCTROW"))) {
          ++start;
        }
        SelectList(start);
      } else if (Is(tok, "SET")) {
        SetList(k + 1);
      } else if (Is(tok, "VALUES")) {
        ValuesList(k + 1);
      }
    }
  }

 private:
  const TToken& At(std::size_t k) const { return t_[sig_[k]]; }

  static bool IsLogical(const TToken& tok) {
    static constexpr std::string_view kWords[] = {"OR",   "AND",     "NOT",    "IS",  "IN",
                                                  "LIKE", "BETWEEN", "EXISTS", "GLOB"};
    static constexpr std::string_view kOps[] = {"=", "==", "<>", "!=", "<", ">", "<=", ">="};
    if (tok.kind == TKind::kOp) {
      for (std::string_view op : kOps) {
        if (tok.text == op) return true;
      }
      return false;
    }
    for (std::string_view word : kWords) {
      if (Is(tok, word)) return true;
    }
    return false;
  }

  // A word before "(" that makes the parentheses an operand group, not a call or a list.
  static bool IsOperatorWord(const TToken& tok) {
    static constexpr std::string_view kWords[] = {"AND",     "OR",       "NOT",  "IS",   "LIKE",
                                                  "BETWEEN", "WHEN",     "THEN", "ELSE", "CASE",
                                                  "SELECT",  "DISTINCT", "ALL",  "MOD"};
    for (std::string_view word : kWords) {
      if (Is(tok, word)) return true;
    }
    return false;
  }

  // The end of a list that starts at `from`: a stop word or ";" at its own level, the
  // parenthesis that closes the level it is in, or the end.
  std::size_t ListEnd(std::size_t from, std::initializer_list<std::string_view> stops) const {
    int depth = 0;
    for (std::size_t k = from; k < sig_.size(); ++k) {
      const TToken& tok = At(k);
      if (IsOp(tok, "(")) ++depth;
      if (IsOp(tok, ")") && depth-- == 0) return k;
      if (depth != 0) continue;
      if (IsOp(tok, ";")) return k;
      for (std::string_view stop : stops) {
        if (Is(tok, stop)) return k;
      }
    }
    return sig_.size();
  }

  // The items of [from, to) between commas of its own level.
  std::vector<std::pair<std::size_t, std::size_t>> Items(std::size_t from, std::size_t to) const {
    std::vector<std::pair<std::size_t, std::size_t>> items;
    int depth = 0;
    std::size_t start = from;
    for (std::size_t k = from; k < to; ++k) {
      if (IsOp(At(k), "(")) ++depth;
      if (IsOp(At(k), ")")) --depth;
      if (depth == 0 && IsOp(At(k), ",")) {
        items.emplace_back(start, k);
        start = k + 1;
      }
    }
    if (start < to) items.emplace_back(start, to);
    return items;
  }

  // The first token of [from, to) at its own level that `test` accepts; `to` when none.
  template <typename TTest>
  std::size_t FindAtLevel(std::size_t from, std::size_t to, TTest test) const {
    int depth = 0;
    for (std::size_t k = from; k < to; ++k) {
      if (IsOp(At(k), "(")) ++depth;
      if (IsOp(At(k), ")")) --depth;
      if (depth == 0 && test(At(k))) return k;
    }
    return to;
  }

  void SelectList(std::size_t from) {
    const std::size_t end = ListEnd(from, {"FROM", "WHERE", "GROUP", "HAVING", "ORDER", "LIMIT",
                                           "UNION", "INTERSECT", "EXCEPT", "INTO", "WINDOW"});
    for (auto [a, b] : Items(from, end)) {
      Value(a, FindAtLevel(a, b, [](const TToken& tok) { return Is(tok, "AS"); }));
    }
  }

  void SetList(std::size_t from) {
    const std::size_t end = ListEnd(from, {"WHERE", "FROM", "RETURNING", "ORDER", "LIMIT"});
    for (auto [a, b] : Items(from, end)) {
      const std::size_t assign =
          FindAtLevel(a, b, [](const TToken& tok) { return IsOp(tok, "="); });
      if (assign < b) Value(assign + 1, b);
    }
  }

  void ValuesList(std::size_t from) {
    std::size_t k = from;
    while (k < sig_.size() && IsOp(At(k), "(")) {
      const std::size_t close = MatchParen(t_, sig_, k, sig_.size());
      if (close == kNone) return;
      for (auto [a, b] : Items(k + 1, close)) Value(a, b);
      if (close + 2 >= sig_.size() || !IsOp(At(close + 1), ",")) return;
      k = close + 2;
    }
  }

  // The END of the CASE at `at`, within [at, to); kNone when it has none.
  std::size_t CaseEnd(std::size_t at, std::size_t to) const {
    int depth = 0;
    int cases = 0;
    for (std::size_t k = at; k < to; ++k) {
      const TToken& tok = At(k);
      if (IsOp(tok, "(")) ++depth;
      if (IsOp(tok, ")")) --depth;
      if (depth != 0) continue;
      if (Is(tok, "CASE")) ++cases;
      if (Is(tok, "END") && --cases == 0) return k;
    }
    return kNone;
  }

  // The results after THEN and ELSE are values; the conditions after WHEN are not.
  void CaseResults(std::size_t at, std::size_t end) {
    std::size_t start = kNone;
    int depth = 0;
    for (std::size_t k = at + 1; k <= end; ++k) {
      const TToken& tok = At(k);
      if (IsOp(tok, "(")) ++depth;
      if (IsOp(tok, ")")) --depth;
      if (depth != 0) continue;
      if (Is(tok, "CASE") && k != end) {
        const std::size_t inner = CaseEnd(k, end);
        if (inner == kNone) return;
        k = inner;
        continue;
      }
      const bool boundary = Is(tok, "WHEN") || Is(tok, "ELSE") || k == end;
      if (boundary && start != kNone) {
        Value(start, k);
        start = kNone;
      }
      if (Is(tok, "THEN") || Is(tok, "ELSE")) start = k + 1;
    }
  }

  bool IsOperandGroup(std::size_t open, std::size_t close) const {
    if (open + 1 < close && (Is(At(open + 1), "SELECT") || Is(At(open + 1), "VALUES"))) {
      return false;  // a subquery: its own SELECT list is a value list of its own
    }
    if (FindAtLevel(open + 1, close, [](const TToken& tok) { return IsOp(tok, ","); }) < close) {
      return false;  // a row of values
    }
    if (open == 0) return true;
    const TToken& before = At(open - 1);
    if (before.kind == TKind::kWord) return IsOperatorWord(before);
    return before.kind != TKind::kName;
  }

  // The expression [from, to) is a value.
  void Value(std::size_t from, std::size_t to) {
    bool logical = false;
    for (std::size_t k = from; k < to; ++k) {
      const TToken& tok = At(k);
      if (IsOp(tok, "(")) {
        const std::size_t close = MatchParen(t_, sig_, k, to);
        if (close == kNone) return;  // unbalanced: left for SQLite to reject
        if (IsOperandGroup(k, close)) Value(k + 1, close);
        k = close;
      } else if (Is(tok, "CASE")) {
        const std::size_t end = CaseEnd(k, to);
        if (end == kNone) return;
        CaseResults(k, end);
        k = end;
      } else if (IsLogical(tok)) {
        logical = true;
      }
    }
    if (logical && from < to) {
      t_[sig_[from]].prefix.insert(0, "-(");
      t_[sig_[to - 1]].suffix += ")";
    }
  }

  TTokens& t_;
  const std::vector<std::size_t> sig_;
};

}  // namespace

void RewriteLogicalValues(TTokens& t) {
  TLogicalValues(t).Rewrite();
}

}  // namespace quenlar::jet_tokens
