/*
 * Builds read-only instance properties in the order they are added, and wraps plain C++ values as
 * typed CIM values, turning a missing optional into a typed null.
 */
#include "platform/wmi/local_wmi_builder.h"

#include <utility>

namespace quenlar {

// Key marks the property with both the KEY and READONLY qualifiers; Add below sets only READONLY.
TWmiObjectBuilder& TWmiObjectBuilder::Key(std::string name, TWmiValue value) {
  object_.Properties.push_back({std::move(name), std::move(value), true, true});
  return *this;
}

TWmiObjectBuilder& TWmiObjectBuilder::Add(std::string name, TWmiValue value) {
  object_.Properties.push_back({std::move(name), std::move(value), false, true});
  return *this;
}

TWmiValue TextOrNull(const std::optional<std::string>& text) {
  return text ? TWmiValue::String(*text) : TWmiValue::Null(TCimType::String);
}

TWmiValue UInt16Value(std::int64_t value) {
  return TWmiValue::Integer(TCimType::UInt16, value);
}

TWmiValue UInt32Value(std::int64_t value) {
  return TWmiValue::Integer(TCimType::UInt32, value);
}

// 64-bit values are kept as decimal text, so 18446744073709551615 stays exact instead of passing
// through the signed Int field.
TWmiValue UInt64Value(std::uint64_t value) {
  return TWmiValue::Text64(TCimType::UInt64, std::to_string(value));
}

TWmiValue UInt64OrNull(const std::optional<std::uint64_t>& value) {
  return value ? UInt64Value(*value) : TWmiValue::Null(TCimType::UInt64);
}

TWmiValue StringArray(const std::vector<std::string>& texts) {
  std::vector<TWmiValue> items;
  items.reserve(texts.size());
  for (const std::string& text : texts) items.push_back(TWmiValue::String(text));
  return TWmiValue::Array(TCimType::String, std::move(items));
}

// An array-typed null: IsArray is set, but Items stays empty and IsNull stays true.
TWmiValue NullArray(TCimType type) {
  TWmiValue value = TWmiValue::Null(type);
  value.IsArray = true;
  return value;
}

}  // namespace quenlar
