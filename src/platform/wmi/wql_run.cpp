/*
 * Filters and projects the WMI instances of one class for a parsed query. RunWql checks the select
 * list against the first instance. WqlMatches checks every property named in the WHERE tree and
 * then evaluates the tree for one instance. Matching instances are copied whole or cut down to the
 * selected properties. The comparisons themselves go to the wql_compare functions, so the NULL and
 * type rules are applied there.
 */
#include <utility>

#include "platform/wmi/wbem_error.h"
#include "platform/wmi/wql.h"
#include "platform/wmi/wql_compare.h"
#include "platform/wmi/wql_condition.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

[[noreturn]] void ThrowUnknownProperty(const TWmiObject& object, const std::string& name) {
  throw EWbemError(wbem::kInvalidQuery,
                   "Invalid query: the class " + object.ClassName + " has no property " + name);
}

// Every property the condition names must exist, also in branches that AND or OR would skip.
void CheckProperties(const TWqlCondition& condition, const TWmiObject& object) {
  // The left subtree is checked first, then the right, then this node, so in "A = 1 OR B = 2" an
  // unknown A is reported before B.
  if (condition.Left) CheckProperties(*condition.Left, object);
  if (condition.Right) CheckProperties(*condition.Right, object);
  if (!condition.Property.empty() && !object.Find(condition.Property)) {
    ThrowUnknownProperty(object, condition.Property);
  }
  if (condition.Operand.Kind == TWqlOperand::TKind::Property &&
      !object.Find(condition.Operand.Text)) {
    ThrowUnknownProperty(object, condition.Operand.Text);
  }
}

const TWmiValue& ValueOf(const TWmiObject& object, const std::string& name) {
  const TWmiProperty* property = object.Find(name);
  if (!property) ThrowUnknownProperty(object, name);
  return property->Value;
}

// Or and And short-circuit, which is why WqlMatches checks the properties beforehand; a comparison
// with a NULL value is false, so NOT around it yields true.
bool Evaluate(const TWqlCondition& condition, const TWmiObject& object) {
  switch (condition.Kind) {
    case TWqlCondition::TKind::Or:
      return Evaluate(*condition.Left, object) || Evaluate(*condition.Right, object);
    case TWqlCondition::TKind::And:
      return Evaluate(*condition.Left, object) && Evaluate(*condition.Right, object);
    case TWqlCondition::TKind::Not:
      return !Evaluate(*condition.Left, object);
    case TWqlCondition::TKind::IsNull:
      return ValueOf(object, condition.Property).IsNull;
    case TWqlCondition::TKind::IsNotNull:
      return !ValueOf(object, condition.Property).IsNull;
    case TWqlCondition::TKind::Compare:
      break;
  }
  const TWmiValue& value = ValueOf(object, condition.Property);
  if (condition.Operator == TWqlOperator::Like) return WqlLike(value, condition.Operand);
  // For "A = B", B's value is read from the same instance and then compared as if it were a
  // constant.
  if (condition.Operand.Kind == TWqlOperand::TKind::Property) {
    TWqlOperand other = WqlOperandFromValue(ValueOf(object, condition.Operand.Text));
    return WqlOrderSatisfies(condition.Operator, CompareWqlValue(value, other));
  }
  return WqlOrderSatisfies(condition.Operator, CompareWqlValue(value, condition.Operand));
}

// Names are compared with SameText rather than ==, so the select list matches by that helper's
// rule.
bool IsSelected(const TWqlQuery& query, const std::string& name) {
  for (const std::string& selected : query.Properties) {
    if (SameText(selected, name)) return true;
  }
  return false;
}

}  // namespace

bool WqlMatches(const TWqlQuery& query, const TWmiObject& object) {
  // Without a WHERE clause every instance matches and no property is checked.
  if (!query.Where) return true;
  CheckProperties(*query.Where, object);
  return Evaluate(*query.Where, object);
}

std::vector<TWmiObject> RunWql(const TWqlQuery& query, const std::vector<TWmiObject>& instances) {
  std::vector<TWmiObject> result;
  // With no instances the select list is never checked, so an unknown selected property raises
  // nothing.
  if (instances.empty()) return result;
  // The instances of one class share its property list; the first stands for the class.
  for (const std::string& name : query.Properties) {
    if (!instances.front().Find(name)) ThrowUnknownProperty(instances.front(), name);
  }
  for (const TWmiObject& instance : instances) {
    if (!WqlMatches(query, instance)) continue;
    // An empty select list stands for every property; the instance is copied unchanged.
    if (query.Properties.empty()) {
      result.push_back(instance);
      continue;
    }
    TWmiObject projected;
    projected.ClassName = instance.ClassName;
    // The projection follows the instance's property order, not the select list's, and a name
    // listed twice still yields one property.
    for (const TWmiProperty& property : instance.Properties) {
      if (IsSelected(query, property.Name)) projected.Properties.push_back(property);
    }
    result.push_back(std::move(projected));
  }
  return result;
}

}  // namespace quenlar
