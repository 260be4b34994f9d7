#pragma once
// WMI class instances as every provider delivers them: named properties with their CIM types
// and qualifiers, values as WMI's scripting interface hands them out (64-bit integers and
// date-times as their text forms).
#include <cstdint>
#include <string>
#include <vector>

namespace quenlar {

// CIM type numbers as WMI numbers them.
enum class TCimType : int {
  SInt16 = 2,
  SInt32 = 3,
  Real32 = 4,
  Real64 = 5,
  String = 8,
  Boolean = 11,
  Object = 13,
  SInt8 = 16,
  UInt8 = 17,
  UInt16 = 18,
  UInt32 = 19,
  SInt64 = 20,
  UInt64 = 21,
  DateTime = 101,
  Reference = 102,
  Char16 = 103,
};

// The types whose values are kept in TWmiValue::Int (8 to 32 bits, Char16).
bool IsIntegerCimType(TCimType type);

struct TWmiValue {
  TCimType Type = TCimType::String;
  bool IsArray = false;
  bool IsNull = true;
  std::int64_t Int = 0;          // the integer types (UInt32 fits), Char16
  double Real = 0;               // Real32, Real64
  bool Bool = false;             // Boolean
  std::string Text;              // String, DateTime ("yyyymmddHHMMSS.mmmmmmsUUU"), SInt64/UInt64
                                 // as decimal text, Reference (an object path)
  std::vector<TWmiValue> Items;  // the elements of an array, each of the same Type

  static TWmiValue Null(TCimType type) { return TWmiValue{type}; }
  static TWmiValue String(std::string text);
  static TWmiValue Integer(TCimType type, std::int64_t value);
  static TWmiValue Boolean(bool value);
  static TWmiValue RealNumber(TCimType type, double value);
  static TWmiValue Text64(TCimType type, std::string decimalText);  // SInt64/UInt64
  static TWmiValue DateTime(std::string cimText);
  static TWmiValue Array(TCimType type, std::vector<TWmiValue> items);
  bool operator==(const TWmiValue&) const = default;
};

struct TWmiProperty {
  std::string Name;
  TWmiValue Value;
  bool Key = false;       // the "KEY" qualifier
  bool ReadOnly = false;  // the "READONLY" qualifier
  bool operator==(const TWmiProperty&) const = default;
};

struct TWmiObject {
  std::string ClassName;
  std::vector<TWmiProperty> Properties;  // in the class's order

  // The property of that name (letter case ignored), or nullptr.
  const TWmiProperty* Find(const std::string& name) const;
  bool operator==(const TWmiObject&) const = default;
};

}  // namespace quenlar
