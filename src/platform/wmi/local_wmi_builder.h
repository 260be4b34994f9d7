#pragma once
// Builds the instances of the local classes: properties in class order, all read-only (this
// computer's facts cannot be changed through WMI), typed values with nulls where Linux has no
// answer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wmi/wmi_object.h"

namespace quenlar {

class TWmiObjectBuilder {
 public:
  explicit TWmiObjectBuilder(std::string className) { object_.ClassName = std::move(className); }
  TWmiObjectBuilder& Key(std::string name, TWmiValue value);
  TWmiObjectBuilder& Add(std::string name, TWmiValue value);
  TWmiObject Take() { return std::move(object_); }

 private:
  TWmiObject object_;
};

TWmiValue TextOrNull(const std::optional<std::string>& text);
TWmiValue UInt16Value(std::int64_t value);
TWmiValue UInt32Value(std::int64_t value);
TWmiValue UInt64Value(std::uint64_t value);
TWmiValue UInt64OrNull(const std::optional<std::uint64_t>& value);
TWmiValue StringArray(const std::vector<std::string>& texts);
TWmiValue NullArray(TCimType type);

}  // namespace quenlar
