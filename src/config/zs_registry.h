#pragma once
// The registry class with the multi-string values the legacy settings form keeps its address
// ranges in.
#include <string>

#include "platform/registry/registry.h"
#include "util/string_list.h"

namespace quenlar {

class TzsRegistry : public TRegistry {
 public:
  static constexpr std::size_t kMultiStringBufferSize = 102400;

  using TRegistry::TRegistry;
  // Raises ERegistryException when the value is missing, not a multi-string or too large.
  void ReadMultiString(const std::string& name, TStringList& list);
  // Raises ERegistryException "Failed to set data for : <name>\r\nBuffer too small to hold
  // data." when the entries do not fit; nothing is written then.
  void WriteMultiString(const std::string& name, const TStringList& list);
};

}  // namespace quenlar
