/*
 * Reads an array-valued property of the query's current row and converts its elements to text or
 * to 64-bit integers. ArrayOf fetches the property as a variant and rejects a null or non-array
 * value. ElementText and ElementInteger convert one element by its CIM type, and CannotRead raises
 * for a kind neither handles. The three public readers combine these, so every failure reaches the
 * caller as an EConvertError naming the property.
 */
#include "collect/steps/wmi_array_values.h"

#include <cmath>

#include "util/exception.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

TWmiValue ArrayOf(const TWmiQuery& query, const std::string& property) {
  TWmiValue value = query.FieldByName(property).AsVariant();
  // A null property fails here rather than reading as an empty array.
  if (!value.IsArray || value.IsNull) throw EConvertError("Field '" + property + "' is no array");
  return value;
}

// Shared raise for an element of an unsupported type; `as` is the wanted form ("text" or "an
// integer") and goes into the message.
[[noreturn]] void CannotRead(const std::string& property, const char* as) {
  throw EConvertError("An element of field '" + property + "' cannot be read as " + as);
}

// A null element becomes empty text, and integer types other than Char16 are formatted from Int.
// Char16 has no case in the switch, so it raises. A Boolean true gives "True".
std::string ElementText(const TWmiValue& item, const std::string& property) {
  if (item.IsNull) return {};
  if (IsIntegerCimType(item.Type) && item.Type != TCimType::Char16) return IntToStr(item.Int);
  switch (item.Type) {
    case TCimType::String:
    case TCimType::DateTime:
    case TCimType::Reference:
    case TCimType::SInt64:
    case TCimType::UInt64:
      return item.Text;
    case TCimType::Boolean:
      return item.Bool ? "True" : "False";
    case TCimType::Real32:
    case TCimType::Real64:
      return FloatToStrG(item.Real);
    default:
      CannotRead(property, "text");
  }
}

// A null element counts as 0. Text-carried kinds (String and the 64-bit types) must parse as a
// 64-bit integer or the element raises. A Boolean gives 1 or 0.
std::int64_t ElementInteger(const TWmiValue& item, const std::string& property) {
  if (item.IsNull) return 0;
  if (IsIntegerCimType(item.Type) && item.Type != TCimType::Char16) return item.Int;
  std::int64_t number = 0;
  switch (item.Type) {
    case TCimType::String:
    case TCimType::SInt64:
    case TCimType::UInt64:
      if (TryStrToInt64(item.Text, number)) return number;
      break;
    case TCimType::Boolean:
      return item.Bool ? 1 : 0;
    case TCimType::Real32:
    case TCimType::Real64:
      // A real is rounded only when it is finite and below 9.2e18 in magnitude, just under the
      // int64 limit, so llround cannot overflow. For example, 2.5 gives 3 and NaN raises.
      if (std::isfinite(item.Real) && std::fabs(item.Real) < 9.2e18) return std::llround(item.Real);
      break;
    default:
      break;
  }
  // Every case that did not return ends here, including a failed parse and an out-of-range real.
  CannotRead(property, "an integer");
}

}  // namespace

// One unreadable element raises for the whole array, so the caller gets either every element or an
// exception.
std::vector<std::string> ArrayTexts(const TWmiQuery& query, const std::string& property) {
  std::vector<std::string> texts;
  for (const TWmiValue& item : ArrayOf(query, property).Items) {
    texts.push_back(ElementText(item, property));
  }
  return texts;
}

std::vector<std::int64_t> ArrayIntegers(const TWmiQuery& query, const std::string& property) {
  std::vector<std::int64_t> numbers;
  for (const TWmiValue& item : ArrayOf(query, property).Items) {
    numbers.push_back(ElementInteger(item, property));
  }
  return numbers;
}

// An empty array raises instead of returning blank text. A null first element, by contrast, gives
// "".
std::string FirstArrayText(const TWmiQuery& query, const std::string& property) {
  TWmiValue array = ArrayOf(query, property);
  if (array.Items.empty()) throw EConvertError("Field '" + property + "' is an empty array");
  return ElementText(array.Items.front(), property);
}

}  // namespace quenlar
