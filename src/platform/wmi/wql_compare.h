#pragma once
// How WQL compares a property's value with a constant or another property: by the property's
// CIM type, numbers numerically (64-bit values from their decimal text, exactly), strings
// without case, booleans against TRUE/FALSE or 0/1. NULLs and arrays compare with nothing.
#include <optional>

#include "platform/wmi/wmi_object.h"
#include "platform/wmi/wql_condition.h"

namespace quenlar {

// <0, 0 or >0; nullopt where the two do not compare (every operator is then false).
std::optional<int> CompareWqlValue(const TWmiValue& value, const TWqlOperand& operand);
// The other property of "A = B" as the constant A is compared with.
TWqlOperand WqlOperandFromValue(const TWmiValue& value);
// Applies a comparison operator (not LIKE) to an order from CompareWqlValue.
bool WqlOrderSatisfies(TWqlOperator op, std::optional<int> order);
// WQL's LIKE without case: % any run, _ one character, [abc], [a-z], [^abc].
bool WqlLike(const TWmiValue& value, const TWqlOperand& pattern);

}  // namespace quenlar
