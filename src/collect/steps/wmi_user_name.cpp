/*
 * Splits a WMI user text at its first backslash into domain and user; blank text gives both parts
 * empty.
 */
#include "collect/steps/wmi_user_name.h"

#include "util/string_utils.h"

namespace quenlar {

TSplitUserName SplitUserName(const std::string& text) {
  if (Trim(text).empty()) return {};
  const std::size_t backslash = text.find('\\');
  if (backslash == std::string::npos) return {text, {}};
  return {text.substr(backslash + 1), text.substr(0, backslash)};
}

}  // namespace quenlar
