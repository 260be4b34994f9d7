#pragma once
// The parsed WHERE clause: a tree of AND, OR, NOT and comparisons. Every comparison has a
// property on its left; "3 < DriveType" is stored as "DriveType > 3".
#include <memory>
#include <string>

namespace quenlar {

enum class TWqlOperator { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Like };

struct TWqlOperand {
  enum class TKind { Property, Number, String, Boolean, Null };
  TKind Kind = TKind::Null;
  std::string Text;   // the property name, the number as written, the string's text
  bool Flag = false;  // TRUE or FALSE
};

struct TWqlCondition {
  enum class TKind { Or, And, Not, Compare, IsNull, IsNotNull };
  TKind Kind = TKind::Compare;
  std::unique_ptr<const TWqlCondition> Left;   // Or, And, Not
  std::unique_ptr<const TWqlCondition> Right;  // Or, And
  std::string Property;                        // Compare, IsNull, IsNotNull
  TWqlOperator Operator = TWqlOperator::Equal;
  TWqlOperand Operand;  // Compare
};

}  // namespace quenlar
