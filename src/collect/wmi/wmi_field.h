#pragma once
// A column of a WMI query: typed from the first object's property, read from the current row.
#include <cstdint>
#include <string>

#include "platform/wmi/wmi_object.h"
#include "util/date_time.h"

namespace quenlar {

class TWmiRowBuffer;

enum class TWmiFieldType {
  SmallInt,    // sint8, sint16
  Integer,     // sint32, uint32
  Word,        // uint8, uint16
  Float,       // real32, real64
  Boolean,     // boolean
  WideString,  // string, char16
  Int64,       // sint64, uint64 (delivered as decimal text)
  DateTime,    // datetime (delivered as CIM date-time text)
  Interface,   // object
  Variant,     // reference, and every array
};

// The field type of a property; raises TWmiException "Unsupported CIM data type: <number>".
TWmiFieldType WmiFieldTypeOf(TCimType type, bool isArray);

class TWmiField {
 public:
  TWmiField(const TWmiProperty& property, const TWmiRowBuffer* rows);

  const std::string& Name() const { return name_; }
  TWmiFieldType DataType() const { return type_; }
  int Size() const { return size_; }           // characters of a fixed-width text, else 0
  bool Required() const { return required_; }  // a key property
  bool ReadOnly() const { return readOnly_; }

  // A null or absent property reads as "", 0, false or an empty variant. A value that cannot
  // be read as the asked type raises EConvertError (TWmiException for a bad date-time).
  bool IsNull() const;
  std::string AsString() const;
  std::int64_t AsInteger() const;  // 64-bit: unsigned 32-bit values keep their value
  std::int64_t AsInt64() const;
  double AsFloat() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  TWmiValue AsVariant() const;  // the value as WMI delivered it, arrays included

 private:
  // The property value of the current row, or nullptr when null or absent.
  const TWmiValue* Value() const;
  [[noreturn]] void CannotRead(const char* as) const;

  std::string name_;
  TWmiFieldType type_;
  TCimType cimType_;
  int size_ = 0;
  bool required_ = false;
  bool readOnly_ = false;
  const TWmiRowBuffer* rows_;
};

}  // namespace quenlar
