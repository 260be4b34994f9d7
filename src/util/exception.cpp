/*
 * Own exceptions report their class name; other standard exceptions report as plain Exception.
 */
#include "util/exception.h"

namespace quenlar {

std::string DescribeException(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error)) return own->Describe();
  return std::string("Exception : ") + error.what();
}

}  // namespace quenlar
