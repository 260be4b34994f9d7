#pragma once
// The browse-list enumeration of discovery: the servers a domain's or workgroup's browser lists,
// each name with its level-101 server information.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/netapi/server_info.h"
#include "util/exception.h"
#include "util/string_list.h"

namespace quenlar {

QUENLAR_DECLARE_EXCEPTION(ENetServerEnumError, Exception);

// Computer names in the order added, each carrying its own server information. Discovery uses
// only the names.
class TServer101List {
 public:
  std::size_t Count() const { return servers_.size(); }
  bool Empty() const { return servers_.empty(); }
  const std::string& Names(std::size_t index) const { return servers_.at(index).name; }
  const TServerInfo101& Info(std::size_t index) const { return servers_.at(index); }
  void Add(TServerInfo101 info) { servers_.push_back(std::move(info)); }
  void Clear() { servers_.clear(); }
  // The names, as discovery's scratch list takes them.
  void AddNamesTo(TStringList& names) const;

 private:
  std::vector<TServerInfo101> servers_;
};

// Adds the browse list of `domain` (blank: this computer's own domain) to `list`, the servers
// whose type has a bit of `types`. Raises ENetServerEnumError "ZWNetServerEnum : " + the
// system's text for the error code when there is no such list.
void ZWNetServerEnum(TServer101List& list, std::string_view domain,
                     std::uint32_t types = server_type::kAll);

}  // namespace quenlar
