/*
 * Parses a WQL query into its property list, class name and a tree of WHERE conditions, by
 * recursive descent over the tokens TokenizeWql produces. ParseOr, ParseAnd and ParseNot give OR
 * the lowest precedence and NOT the highest, and ParseComparison builds each leaf with the
 * property on its left. Nesting depth and the count of tree nodes are capped, and every error goes
 * through ThrowWqlSyntax with the position of the offending token.
 */
#include "platform/wmi/wql.h"

#include <utility>

#include "platform/wmi/wql_condition.h"
#include "platform/wmi/wql_lexer.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// Far beyond any real query; keeps hostile text from exhausting the stack when the condition is
// parsed, evaluated or freed (each is recursive).
constexpr int kMaxNesting = 200;
// Each comparison and each AND, OR or NOT node counts once, so a long flat chain of ANDs is
// stopped here even though it adds no depth.
constexpr int kMaxNodes = 4096;

// Words a property or class name may not be; ParseOperand reads TRUE, FALSE and NULL as constants
// instead.
const char* const kReserved[] = {"SELECT", "FROM", "WHERE", "AND",   "OR",  "NOT",
                                 "IS",     "NULL", "TRUE",  "FALSE", "LIKE"};

bool IsReserved(const std::string& name) {
  for (const char* word : kReserved) {
    if (SameText(name, word)) return true;
  }
  return false;
}

// Swaps the sides of an ordering so the constant can go on the right: '5 < Size' becomes 'Size >
// 5'; =, <> and LIKE are unchanged.
TWqlOperator Mirrored(TWqlOperator op) {
  switch (op) {
    case TWqlOperator::Less:
      return TWqlOperator::Greater;
    case TWqlOperator::LessEqual:
      return TWqlOperator::GreaterEqual;
    case TWqlOperator::Greater:
      return TWqlOperator::Less;
    case TWqlOperator::GreaterEqual:
      return TWqlOperator::LessEqual;
    default:
      return op;
  }
}

class TWqlParser {
 public:
  explicit TWqlParser(const std::string& text) : tokens_(TokenizeWql(text)) {}

  // Accepts SELECT * or SELECT a, b FROM Class with an optional WHERE; anything after that leaves
  // an unconsumed token and fails.
  TWqlQuery ParseQuery() {
    TWqlQuery query;
    ExpectKeyword("SELECT");
    if (!AcceptSymbol("*")) {
      do {
        query.Properties.push_back(ExpectName("a property name or *"));
      } while (AcceptSymbol(","));
    }
    ExpectKeyword("FROM");
    query.ClassName = ExpectName("a class name");
    if (AcceptKeyword("WHERE")) query.Where = ParseOr(0);
    if (Peek().Kind != TWqlTokenKind::End) Fail("the end of the query");
    return query;
  }

 private:
  using TNode = std::unique_ptr<TWqlCondition>;

  const TWqlToken& Peek() const { return tokens_[pos_]; }
  // The End token is never consumed, so the parser cannot run past it.
  const TWqlToken& Next() { return Peek().Kind == TWqlTokenKind::End ? Peek() : tokens_[pos_++]; }

  bool IsKeyword(const char* word) const {
    return Peek().Kind == TWqlTokenKind::Name && SameText(Peek().Text, word);
  }
  bool IsSymbol(const char* symbol) const {
    return Peek().Kind == TWqlTokenKind::Symbol && Peek().Text == symbol;
  }
  bool AcceptKeyword(const char* word) {
    if (!IsKeyword(word)) return false;
    Next();
    return true;
  }
  bool AcceptSymbol(const char* symbol) {
    if (!IsSymbol(symbol)) return false;
    Next();
    return true;
  }
  void ExpectKeyword(const char* word) {
    if (!AcceptKeyword(word)) Fail(word);
  }
  // Reserved words are refused here, so 'SELECT FROM Win32_X' fails at FROM instead of selecting a
  // property named FROM.
  std::string ExpectName(const std::string& what) {
    if (Peek().Kind != TWqlTokenKind::Name || IsReserved(Peek().Text)) Fail(what);
    return Next().Text;
  }

  // Reports the token in view, for example: expected FROM but found 'x' at position 12; strings
  // are shown quoted and the end is shown by name.
  [[noreturn]] void Fail(const std::string& expected) const {
    const TWqlToken& token = Peek();
    std::string found;
    switch (token.Kind) {
      case TWqlTokenKind::End:
        found = "the end of the query";
        break;
      case TWqlTokenKind::String:
        found = "the string \"" + token.Text + "\"";
        break;
      default:
        found = "'" + token.Text + "'";
        break;
    }
    ThrowWqlSyntax("expected " + expected + " but found " + found + " at position " +
                   std::to_string(token.Position));
  }

  // Depth grows only at NOT and at an opening parenthesis; AND and OR chains are loops in ParseOr
  // and ParseAnd, so they add no depth.
  void CheckDepth(int depth) const {
    if (depth > kMaxNesting) {
      ThrowWqlSyntax("the condition is nested too deeply at position " +
                     std::to_string(Peek().Position));
    }
  }

  TNode Combine(TWqlCondition::TKind kind, TNode left, TNode right) {
    CountNode();
    auto node = std::make_unique<TWqlCondition>();
    node->Kind = kind;
    node->Left = std::move(left);
    node->Right = std::move(right);
    return node;
  }

  void CountNode() {
    if (++nodes_ > kMaxNodes) {
      ThrowWqlSyntax("the condition has too many terms at position " +
                     std::to_string(Peek().Position));
    }
  }

  // Left-associative: 'a=1 OR b=2 OR c=3' becomes Or(Or(a=1, b=2), c=3), and each operand is an
  // AND chain, so 'a=1 OR b=2 AND c=3' groups as a=1 OR (b=2 AND c=3).
  TNode ParseOr(int depth) {
    CheckDepth(depth);
    TNode left = ParseAnd(depth);
    while (AcceptKeyword("OR"))
      left = Combine(TWqlCondition::TKind::Or, std::move(left), ParseAnd(depth));
    return left;
  }

  TNode ParseAnd(int depth) {
    TNode left = ParseNot(depth);
    while (AcceptKeyword("AND")) {
      left = Combine(TWqlCondition::TKind::And, std::move(left), ParseNot(depth));
    }
    return left;
  }

  // NOT NOT x nests two Not nodes, each one level deeper; a parenthesised group restarts at
  // ParseOr one level deeper.
  TNode ParseNot(int depth) {
    if (AcceptKeyword("NOT")) {
      CheckDepth(depth + 1);
      return Combine(TWqlCondition::TKind::Not, ParseNot(depth + 1), nullptr);
    }
    if (AcceptSymbol("(")) {
      TNode inner = ParseOr(depth + 1);
      if (!AcceptSymbol(")")) Fail("')'");
      return inner;
    }
    return ParseComparison();
  }

  // Reads one property, constant or signed number and consumes it; TRUE, FALSE and NULL become
  // constants, and any other reserved word fails.
  TWqlOperand ParseOperand() {
    TWqlOperand operand;
    const TWqlToken& token = Peek();
    if (token.Kind == TWqlTokenKind::Name) {
      if (SameText(token.Text, "TRUE") || SameText(token.Text, "FALSE")) {
        operand.Kind = TWqlOperand::TKind::Boolean;
        operand.Flag = SameText(token.Text, "TRUE");
      } else if (SameText(token.Text, "NULL")) {
        operand.Kind = TWqlOperand::TKind::Null;
      } else if (IsReserved(token.Text)) {
        Fail("a property name or a constant");
      } else {
        operand.Kind = TWqlOperand::TKind::Property;
        operand.Text = token.Text;
      }
    } else if (token.Kind == TWqlTokenKind::Number) {
      operand.Kind = TWqlOperand::TKind::Number;
      operand.Text = token.Text;
    } else if (token.Kind == TWqlTokenKind::String) {
      operand.Kind = TWqlOperand::TKind::String;
      operand.Text = token.Text;
    } else if (IsSymbol("-") || IsSymbol("+")) {
      // A sign belongs to the number written right after it.
      const TWqlToken& number = tokens_[pos_ + 1];
      // The sign must touch the number: '-5' gives the text "-5", while '- 5' or '-x' fails; the
      // sign is consumed here and the number by the Next below.
      if (number.Kind != TWqlTokenKind::Number || number.Position != token.Position + 1) {
        Fail("a property name or a constant");
      }
      operand.Kind = TWqlOperand::TKind::Number;
      operand.Text = token.Text + number.Text;
      Next();
    } else {
      Fail("a property name or a constant");
    }
    Next();
    return operand;
  }

  bool AcceptOperator(TWqlOperator& op) {
    static const std::pair<const char*, TWqlOperator> kOperators[] = {
        {"=", TWqlOperator::Equal},        {"<>", TWqlOperator::NotEqual},
        {"!=", TWqlOperator::NotEqual},    {"<", TWqlOperator::Less},
        {"<=", TWqlOperator::LessEqual},   {">", TWqlOperator::Greater},
        {">=", TWqlOperator::GreaterEqual}};
    // AcceptSymbol matches the whole token text, so '<' does not take a '<=' token and the order
    // of the table does not matter.
    for (const auto& [symbol, value] : kOperators) {
      if (AcceptSymbol(symbol)) {
        op = value;
        return true;
      }
    }
    return false;
  }

  // start is taken before the left operand is read, so NeedProperty reports where the comparison
  // began.
  TNode ParseComparison() {
    std::size_t start = Peek().Position;
    CountNode();
    TWqlOperand left = ParseOperand();
    auto node = std::make_unique<TWqlCondition>();
    if (AcceptKeyword("IS")) {
      node->Kind =
          AcceptKeyword("NOT") ? TWqlCondition::TKind::IsNotNull : TWqlCondition::TKind::IsNull;
      ExpectKeyword("NULL");
      // Only a property can be tested for null: 'NULL IS NULL' or '5 IS NULL' fails.
      if (left.Kind != TWqlOperand::TKind::Property) NeedProperty(start);
      node->Property = left.Text;
      return node;
    }
    node->Kind = TWqlCondition::TKind::Compare;
    if (AcceptKeyword("LIKE")) {
      if (left.Kind != TWqlOperand::TKind::Property) NeedProperty(start);
      if (Peek().Kind != TWqlTokenKind::String) Fail("a quoted pattern after LIKE");
      node->Operator = TWqlOperator::Like;
      node->Property = left.Text;
      node->Operand = ParseOperand();
      return node;
    }
    if (!AcceptOperator(node->Operator)) Fail("a comparison operator or IS");
    TWqlOperand right = ParseOperand();
    // A property on the left wins; with a constant on the left the sides are swapped, and with two
    // constants there is nothing to test.
    if (left.Kind == TWqlOperand::TKind::Property) {
      node->Property = left.Text;
      node->Operand = std::move(right);
    } else if (right.Kind == TWqlOperand::TKind::Property) {
      node->Property = right.Text;
      node->Operand = std::move(left);
      node->Operator = Mirrored(node->Operator);
    } else {
      NeedProperty(start);
    }
    return node;
  }

  [[noreturn]] void NeedProperty(std::size_t position) const {
    ThrowWqlSyntax("the comparison at position " + std::to_string(position) + " names no property");
  }

  std::vector<TWqlToken> tokens_;
  std::size_t pos_ = 0;
  int nodes_ = 0;
};

}  // namespace

TWqlQuery ParseWql(const std::string& text) {
  return TWqlParser(text).ParseQuery();
}

}  // namespace quenlar
