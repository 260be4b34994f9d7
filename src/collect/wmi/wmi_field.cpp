/*
 * Maps WMI property types to row-set field types and reads the current row's property values as
 * those types. A TWmiField is built from a property of the first object and keeps a pointer to the
 * query's row buffer; every read looks the property up by name in whatever row is current, so one
 * field serves all rows. Each As method dispatches on the field type, converts where a conversion
 * is defined and raises EConvertError through CannotRead where it is not; Int64 and DateTime
 * values arrive as text and are parsed on each read.
 */
#include "collect/wmi/wmi_field.h"

#include <charconv>
#include <cmath>

#include "collect/wmi/cim_datetime.h"
#include "collect/wmi/wmi_exception.h"
#include "collect/wmi/wmi_row_buffer.h"
#include "util/string_utils.h"
#include "util/text_encoding.h"

namespace quenlar {

namespace {

// Case-insensitive match, linear over the row's properties; the first match wins.
const TWmiProperty* FindProperty(const TWmiObject& object, const std::string& name) {
  for (const TWmiProperty& property : object.Properties) {
    if (SameText(property.Name, name)) return &property;
  }
  return nullptr;
}

// Accepts surrounding blanks and one leading '+': " +42 " gives 42, while "", "+", "12x" and
// values outside the int64 range (a uint64 above 9223372036854775807) fail.
bool ParseInt64(const std::string& text, std::int64_t& value) {
  const std::string trimmed = Trim(text);
  const char* begin = trimmed.data();
  const char* end = begin + trimmed.size();
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, error] = std::from_chars(begin, end, value);
  return error == std::errc() && ptr == end && begin != end;
}

// A char16 arrives as its code unit in Int; it is written as two little-endian bytes and decoded,
// so 0x41 gives "A" and 0 gives empty text.
std::string Char16Text(std::int64_t unit) {
  if (unit == 0) return {};
  std::string bytes(2, '\0');
  bytes[0] = static_cast<char>(unit & 0xFF);
  bytes[1] = static_cast<char>((unit >> 8) & 0xFF);
  return Utf16LeToUtf8(bytes);
}

}  // namespace

TWmiFieldType WmiFieldTypeOf(TCimType type, bool isArray) {
  // Arrays map to Variant whatever their element type, so of the readers only AsVariant returns
  // them.
  if (isArray) return TWmiFieldType::Variant;
  switch (type) {
    case TCimType::SInt8:
    case TCimType::SInt16:
      return TWmiFieldType::SmallInt;
    case TCimType::SInt32:
    case TCimType::UInt32:
      return TWmiFieldType::Integer;
    case TCimType::UInt8:
    case TCimType::UInt16:
      return TWmiFieldType::Word;
    case TCimType::Real32:
    case TCimType::Real64:
      return TWmiFieldType::Float;
    case TCimType::Boolean:
      return TWmiFieldType::Boolean;
    case TCimType::String:
    case TCimType::Char16:
      return TWmiFieldType::WideString;
    case TCimType::SInt64:
    case TCimType::UInt64:
      return TWmiFieldType::Int64;
    case TCimType::DateTime:
      return TWmiFieldType::DateTime;
    case TCimType::Object:
      return TWmiFieldType::Interface;
    case TCimType::Reference:
      return TWmiFieldType::Variant;
  }
  // Reached for a type value outside the listed enumerators.
  throw TWmiException("Unsupported CIM data type: " + IntToStr(static_cast<int>(type)));
}

// The type is fixed here from the first object; later rows are read by name with that type, and an
// unsupported type throws from this constructor.
TWmiField::TWmiField(const TWmiProperty& property, const TWmiRowBuffer* rows)
    : name_(property.Name),
      type_(WmiFieldTypeOf(property.Value.Type, property.Value.IsArray)),
      cimType_(property.Value.Type),
      size_(property.Value.Type == TCimType::Char16 && !property.Value.IsArray ? 2 : 0),
      required_(property.Key),
      readOnly_(property.ReadOnly),
      rows_(rows) {}

const TWmiValue* TWmiField::Value() const {
  // No buffer, no current row, a missing property and a null value all yield nullptr, which every
  // As method turns into its empty result.
  const TWmiObject* row = rows_ ? rows_->Current() : nullptr;
  if (!row) return nullptr;
  const TWmiProperty* property = FindProperty(*row, name_);
  if (!property || property->Value.IsNull) return nullptr;
  return &property->Value;
}

void TWmiField::CannotRead(const char* as) const {
  throw EConvertError("Field '" + name_ + "' cannot be read as " + as);
}

bool TWmiField::IsNull() const {
  return Value() == nullptr;
}

std::string TWmiField::AsString() const {
  const TWmiValue* value = Value();
  if (!value) return {};
  switch (type_) {
    case TWmiFieldType::SmallInt:
    case TWmiFieldType::Integer:
    case TWmiFieldType::Word:
      return IntToStr(value->Int);
    case TWmiFieldType::Float:
      return FloatToStrG(value->Real);
    case TWmiFieldType::Boolean:
      return value->Bool ? "True" : "False";
    case TWmiFieldType::WideString:
      // A char16 holds a code unit in Int; other strings hold Text.
      return cimType_ == TCimType::Char16 ? Char16Text(value->Int) : value->Text;
    case TWmiFieldType::Int64:
      // Goes through AsInt64 so the decimal text WMI delivers is parsed rather than Int used.
      return IntToStr(AsInt64());
    case TWmiFieldType::DateTime:
      return FormatDateTime("yyyy-mm-dd hh:nn:ss", AsDateTime());
    case TWmiFieldType::Variant:
      if (!value->IsArray) return value->Text;  // a reference: the object path
      CannotRead("text");
    case TWmiFieldType::Interface:
      CannotRead("text");
  }
  throw EWmiDatabaseError("Unknown data type in field " + name_);
}

std::int64_t TWmiField::AsInteger() const {
  const TWmiValue* value = Value();
  if (!value) return 0;
  switch (type_) {
    case TWmiFieldType::SmallInt:
    case TWmiFieldType::Integer:
    case TWmiFieldType::Word:
      return value->Int;
    case TWmiFieldType::Float:
      // Rounds half away from zero: 2.5 gives 3, -2.5 gives -3.
      return std::llround(value->Real);
    case TWmiFieldType::Boolean:
      return value->Bool ? 1 : 0;
    case TWmiFieldType::WideString: {
      std::int64_t number = 0;
      // Decimal text converts; a char16 never does, even when it is a digit.
      if (cimType_ != TCimType::Char16 && TryStrToInt64(value->Text, number)) return number;
      CannotRead("an integer");
    }
    case TWmiFieldType::Int64:
      return AsInt64();
    case TWmiFieldType::DateTime:
    case TWmiFieldType::Interface:
    case TWmiFieldType::Variant:
      CannotRead("an integer");
  }
  throw EWmiDatabaseError("Unknown data type in field " + name_);
}

std::int64_t TWmiField::AsInt64() const {
  const TWmiValue* value = Value();
  if (!value) return 0;
  // Other types fall back to AsInteger, which already yields 64 bits.
  if (type_ != TWmiFieldType::Int64) return AsInteger();
  // WMI hands 64-bit integers out as decimal text.
  if (value->Text.empty()) return value->Int;
  std::int64_t number = 0;
  if (!ParseInt64(value->Text, number)) CannotRead("a 64-bit integer");
  return number;
}

double TWmiField::AsFloat() const {
  const TWmiValue* value = Value();
  if (!value) return 0;
  switch (type_) {
    case TWmiFieldType::Float:
      return value->Real;
    case TWmiFieldType::DateTime:
      // The date-time is returned as its TDateTime number.
      return AsDateTime();
    case TWmiFieldType::Int64: {
      double number = 0;
      // Same source choice as AsInt64: Int when no text arrived, otherwise the text parsed as a
      // float.
      if (value->Text.empty()) return static_cast<double>(value->Int);
      if (TryStrToFloat(value->Text, number)) return number;
      CannotRead("a number");
    }
    case TWmiFieldType::WideString: {
      double number = 0;
      if (cimType_ != TCimType::Char16 && TryStrToFloat(value->Text, number)) return number;
      CannotRead("a number");
    }
    case TWmiFieldType::SmallInt:
    case TWmiFieldType::Integer:
    case TWmiFieldType::Word:
    case TWmiFieldType::Boolean:
      return static_cast<double>(AsInteger());
    case TWmiFieldType::Interface:
    case TWmiFieldType::Variant:
      CannotRead("a number");
  }
  throw EWmiDatabaseError("Unknown data type in field " + name_);
}

bool TWmiField::AsBoolean() const {
  const TWmiValue* value = Value();
  if (!value) return false;
  switch (type_) {
    case TWmiFieldType::Boolean:
      return value->Bool;
    case TWmiFieldType::WideString:
      // Only the words True and False, in any letter case, convert; "1" or "yes" raise.
      if (SameText(value->Text, "True")) return true;
      if (SameText(value->Text, "False")) return false;
      CannotRead("a boolean");
    case TWmiFieldType::SmallInt:
    case TWmiFieldType::Integer:
    case TWmiFieldType::Word:
    case TWmiFieldType::Int64:
      // Nonzero is true; for Int64 the text is parsed first.
      return AsInt64() != 0;
    case TWmiFieldType::Float:
      return value->Real != 0;
    case TWmiFieldType::DateTime:
    case TWmiFieldType::Interface:
    case TWmiFieldType::Variant:
      CannotRead("a boolean");
  }
  throw EWmiDatabaseError("Unknown data type in field " + name_);
}

TDateTime TWmiField::AsDateTime() const {
  const TWmiValue* value = Value();
  if (!value) return 0;
  switch (type_) {
    case TWmiFieldType::DateTime:
      // Malformed text raises TWmiException inside CimDateTimeToDateTime, not EConvertError.
      return CimDateTimeToDateTime(value->Text);
    case TWmiFieldType::WideString:
      if (cimType_ != TCimType::Char16) return CimDateTimeToDateTime(value->Text);
      CannotRead("a date-time");
    case TWmiFieldType::Float:
      // A float is taken as a TDateTime number unchanged.
      return value->Real;
    case TWmiFieldType::SmallInt:
    case TWmiFieldType::Integer:
    case TWmiFieldType::Word:
    case TWmiFieldType::Boolean:
    case TWmiFieldType::Int64:
    case TWmiFieldType::Interface:
    case TWmiFieldType::Variant:
      CannotRead("a date-time");
  }
  throw EWmiDatabaseError("Unknown data type in field " + name_);
}

TWmiValue TWmiField::AsVariant() const {
  const TWmiValue* value = Value();
  if (!value) {
    TWmiValue empty;
    // The empty value keeps the field's CIM type, so callers can still see what the column holds.
    empty.Type = cimType_;
    return empty;
  }
  return *value;
}

}  // namespace quenlar
