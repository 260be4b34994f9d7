/*
 * Turns a host's override property texts into typed WMI values and merges override instances into
 * the derived instances of one class. MergeLabWmiOverrides walks the overrides in order, so each
 * one sees the result of the earlier ones. An override either removes every instance it matches,
 * patches the first one it matches, or is appended as a new instance when nothing matches.
 * Matching compares key properties through KeyText without case.
 */
#include "lab/lab_wmi_merge.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "lab/lab_text.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// Type codes outside this set make LabWmiValue treat the property as a string.
bool IsKnownCimType(int type) {
  switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 11:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 101:
    case 102:
    case 103:
      return true;
    default:
      return false;
  }
}

// Bounds for the integer types narrower than 64 bits; every other type passes here. Example: UInt8
// "256" is refused.
bool InRange(TCimType type, std::int64_t value) {
  switch (type) {
    case TCimType::SInt8:
      return value >= -128 && value <= 127;
    case TCimType::UInt8:
      return value >= 0 && value <= 255;
    case TCimType::SInt16:
      return value >= -32768 && value <= 32767;
    case TCimType::UInt16:
    case TCimType::Char16:
      return value >= 0 && value <= 65535;
    case TCimType::SInt32:
      return value >= INT32_MIN && value <= INT32_MAX;
    case TCimType::UInt32:
      return value >= 0 && value <= 0xFFFFFFFFLL;
    default:
      return true;
  }
}

std::optional<TWmiValue> ScalarValue(TCimType type, const std::string& text) {
  switch (type) {
    case TCimType::String:
      return TWmiValue::String(text);
    case TCimType::DateTime:
      return TWmiValue::DateTime(text);  // as written: fixtures give malformed ones on purpose
    // A reference is built as a string and then retyped.
    case TCimType::Reference: {
      TWmiValue value = TWmiValue::String(text);
      value.Type = TCimType::Reference;
      return value;
    }
    case TCimType::Boolean:
      // Boolean text compares without case, so "TRUE" is read, but anything else, "1" included,
      // fails.
      if (SameText(text, "true")) return TWmiValue::Boolean(true);
      if (SameText(text, "false")) return TWmiValue::Boolean(false);
      return std::nullopt;
    case TCimType::Real32:
    case TCimType::Real64: {
      double number = 0;
      // The whole text must be a number: "1e3" gives 1000 and "1.5x" fails.
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
      if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
      return TWmiValue::RealNumber(type, number);
    }
    case TCimType::UInt64: {
      std::uint64_t number = 0;
      // The value is stored as text after a round trip, so "007" becomes "7". Unsigned from_chars
      // refuses a minus sign and any value past 64 bits.
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
      if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
      return TWmiValue::Text64(type, std::to_string(number));
    }
    default: {
      std::int64_t number = 0;
      // The remaining types are integers. SInt64 is kept as text like UInt64, and the narrower
      // types are kept as an Int after InRange.
      if (!ParseLabInteger(text, number) || !InRange(type, number)) return std::nullopt;
      if (type == TCimType::SInt64) return TWmiValue::Text64(type, std::to_string(number));
      return TWmiValue::Integer(type, number);
    }
  }
}

// The text a key value compares by; WMI compares key strings without case.
std::string KeyText(const TWmiValue& value) {
  // Array items are joined in order, so the same items in another order do not match.
  if (value.IsNull) return "\x01null";
  if (value.IsArray) {
    std::string text = "{";
    for (const TWmiValue& item : value.Items) text += KeyText(item) + "\x02";
    return text + "}";
  }
  switch (value.Type) {
    case TCimType::Boolean:
      return value.Bool ? "true" : "false";
    case TCimType::Real32:
    case TCimType::Real64:
      // Reals compare by their formatted text.
      return FloatToStrG(value.Real);
    case TCimType::String:
    case TCimType::DateTime:
    case TCimType::Reference:
    case TCimType::SInt64:
    case TCimType::UInt64:
    case TCimType::Object:
      return value.Text;
    default:
      return IntToStr(value.Int);
  }
}

const TLabWmiProperty* FindOverride(const TLabWmiInstance& instance, const std::string& name) {
  for (const TLabWmiProperty& property : instance.properties) {
    if (SameText(property.name, name)) return &property;
  }
  return nullptr;
}

bool Matches(const TLabWmiInstance& override, const TWmiObject& object,
             const std::vector<std::string>& keyNames, bool singleInstance) {
  // Without key properties (a class the lab does not model) nothing names an instance.
  if (keyNames.empty()) return false;
  for (const std::string& key : keyNames) {
    const TLabWmiProperty* given = FindOverride(override, key);
    if (given == nullptr) {
      // A key the override leaves out ends the match, unless the class has one instance per
      // computer. There every key may be left out, and the override then matches whatever instance
      // exists.
      if (!singleInstance) return false;
      continue;
    }
    const TWmiProperty* derived = object.Find(key);
    // A key missing from the derived object compares as null, so only an override that sets that
    // key to null matches it.
    TWmiValue value = derived != nullptr ? derived->Value : TWmiValue::Null(TCimType::String);
    if (!SameText(KeyText(LabWmiValue(*given)), KeyText(value))) return false;
  }
  return true;
}

void Apply(const TLabWmiInstance& override, TWmiObject& object) {
  for (const TLabWmiProperty& given : override.properties) {
    TWmiValue value = LabWmiValue(given);
    bool replaced = false;
    for (TWmiProperty& property : object.Properties) {
      if (SameText(property.Name, given.name)) {
        // A matched key already equals the derived one; the derived text (its letter case)
        // stays.
        if (!property.Key) property.Value = value;
        replaced = true;
        break;
      }
    }
    // Properties the derived object lacks are appended in override order.
    if (!replaced) object.Properties.push_back({given.name, std::move(value), false, true});
  }
}

}  // namespace

TWmiValue LabWmiValue(const TLabWmiProperty& property) {
  // The null result keeps the property's array flag, so a null array stays an array.
  TCimType type =
      IsKnownCimType(property.cimType) ? static_cast<TCimType>(property.cimType) : TCimType::String;
  TWmiValue null = TWmiValue::Null(type);
  null.IsArray = property.isArray;
  if (property.isNull) return null;
  if (property.isArray) {
    std::vector<TWmiValue> items;
    items.reserve(property.values.size());
    for (const std::string& text : property.values) {
      std::optional<TWmiValue> item = ScalarValue(type, text);
      // One bad item makes the whole array null rather than shortening it.
      if (!item) return null;
      items.push_back(std::move(*item));
    }
    return TWmiValue::Array(type, std::move(items));
  }
  // A scalar needs exactly one value; none or several give null.
  if (property.values.size() != 1) return null;
  return ScalarValue(type, property.values.front()).value_or(null);
}

void MergeLabWmiOverrides(const std::vector<TLabWmiInstance>& overrides,
                          const std::string& className, const std::vector<std::string>& keyNames,
                          bool singleInstance, std::vector<TWmiObject>& instances) {
  for (const TLabWmiInstance& override : overrides) {
    if (!SameText(override.className, className)) continue;
    if (override.remove) {
      // A remove drops every matching instance. With no key names it matches nothing and removes
      // nothing.
      std::erase_if(instances, [&](const TWmiObject& object) {
        return Matches(override, object, keyNames, singleInstance);
      });
      continue;
    }
    // Only the first matching instance is patched.
    TWmiObject* target = nullptr;
    for (TWmiObject& object : instances) {
      if (Matches(override, object, keyNames, singleInstance)) {
        target = &object;
        break;
      }
    }
    if (target != nullptr) {
      Apply(override, *target);
      continue;
    }
    TWmiObject added;
    added.ClassName = className;
    Apply(override, added);
    // Properties named as class keys are marked as keys so later overrides can match the new
    // instance. With no key names, every override that is not a remove adds an instance.
    for (TWmiProperty& property : added.Properties) {
      for (const std::string& key : keyNames) {
        if (SameText(property.Name, key)) property.Key = true;
      }
    }
    instances.push_back(std::move(added));
  }
}

}  // namespace quenlar
