#pragma once
// WQL, the query language every provider shares: SELECT with a property list or *, one class,
// and an optional WHERE with comparisons (=, <>, !=, <, <=, >, >=, IS [NOT] NULL), AND, OR,
// NOT, parentheses, TRUE/FALSE, numbers and quoted strings. Names match without case.
#include <memory>
#include <string>
#include <vector>

#include "platform/wmi/wmi_object.h"

namespace quenlar {

struct TWqlCondition;  // the parsed WHERE clause

struct TWqlQuery {
  std::vector<std::string> Properties;  // empty = all
  std::string ClassName;
  std::shared_ptr<const TWqlCondition> Where;  // null = every instance
};

// Raises EWbemError(0x80041017) for text that is not a valid query.
TWqlQuery ParseWql(const std::string& text);
bool WqlMatches(const TWqlQuery& query, const TWmiObject& object);
// The instances that match, each cut to the selected properties (in the order the class gives
// them); raises EWbemError(0x80041017) for a selected property the class does not have.
std::vector<TWmiObject> RunWql(const TWqlQuery& query, const std::vector<TWmiObject>& instances);

}  // namespace quenlar
