#include "discovery/server_enum.h"

#include "platform/netapi/net_server.h"
#include "platform/system/system_error_text.h"
#include "util/string_utils.h"

namespace quenlar {

void TServer101List::AddNamesTo(TStringList& names) const {
  for (const TServerInfo101& server : servers_) names.Add(server.name);
}

void ZWNetServerEnum(TServer101List& list, std::string_view domain, std::uint32_t types) {
  std::vector<TServerInfo101> servers;
  // A blank domain is no domain: the call's empty name means this computer's own.
  if (int code = NetServerEnum101(Trim(domain), types, servers)) {
    throw ENetServerEnumError("ZWNetServerEnum : " + SystemErrorText(code));
  }
  for (TServerInfo101& server : servers) list.Add(std::move(server));
}

}  // namespace quenlar
