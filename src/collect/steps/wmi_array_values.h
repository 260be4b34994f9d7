#pragma once
// Array properties (Roles, ChassisTypes, IPSubnet, ...) read element by element, as the steps
// need them. A null property, a property that is no array, or an element of a kind that cannot
// be read as asked raises EConvertError; the steps turn that into their fallbacks.
#include <cstdint>
#include <string>
#include <vector>

#include "collect/wmi/wmi_query.h"

namespace quenlar {

std::vector<std::string> ArrayTexts(const TWmiQuery& query, const std::string& property);
std::vector<std::int64_t> ArrayIntegers(const TWmiQuery& query, const std::string& property);
// The first element as text.
std::string FirstArrayText(const TWmiQuery& query, const std::string& property);

}  // namespace quenlar
