/*
 * Builds typed WMI values through factory functions that each fill one storage field and clear the
 * null flag, and looks up an object's properties by name.
 */
#include "platform/wmi/wmi_object.h"

#include <utility>

#include "util/string_utils.h"

namespace quenlar {

// SInt64 and UInt64 are left out because their values travel as decimal text, not in Int.
bool IsIntegerCimType(TCimType type) {
  switch (type) {
    case TCimType::SInt8:
    case TCimType::UInt8:
    case TCimType::SInt16:
    case TCimType::UInt16:
    case TCimType::SInt32:
    case TCimType::UInt32:
    case TCimType::Char16:
      return true;
    default:
      return false;
  }
}

TWmiValue TWmiValue::String(std::string text) {
  // A value starts null because IsNull defaults to true, so every factory must clear the flag;
  // Null() alone leaves it set.
  TWmiValue value{TCimType::String};
  value.IsNull = false;
  value.Text = std::move(text);
  return value;
}

TWmiValue TWmiValue::Integer(TCimType type, std::int64_t number) {
  TWmiValue value{type};
  value.IsNull = false;
  value.Int = number;
  return value;
}

TWmiValue TWmiValue::Boolean(bool flag) {
  TWmiValue value{TCimType::Boolean};
  value.IsNull = false;
  value.Bool = flag;
  return value;
}

TWmiValue TWmiValue::RealNumber(TCimType type, double number) {
  TWmiValue value{type};
  value.IsNull = false;
  value.Real = number;
  return value;
}

TWmiValue TWmiValue::Text64(TCimType type, std::string decimalText) {
  TWmiValue value{type};
  value.IsNull = false;
  value.Text = std::move(decimalText);
  return value;
}

TWmiValue TWmiValue::DateTime(std::string cimText) {
  TWmiValue value{TCimType::DateTime};
  value.IsNull = false;
  value.Text = std::move(cimText);
  return value;
}

TWmiValue TWmiValue::Array(TCimType type, std::vector<TWmiValue> items) {
  TWmiValue value{type};
  value.IsArray = true;
  value.IsNull = false;
  value.Items = std::move(items);
  return value;
}

// A linear scan: if two property names differ only in case, the first one in class order is
// returned.
const TWmiProperty* TWmiObject::Find(const std::string& name) const {
  for (const TWmiProperty& property : Properties) {
    if (SameText(property.Name, name)) return &property;
  }
  return nullptr;
}

}  // namespace quenlar
