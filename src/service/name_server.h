#pragma once
// The name server of the scheduler daemon. A console looking for servers sends any text (its
// own name) to this computer's "zs\nameserver\clients" mailslot; the name server keeps the text
// among its clients and answers each datagram by broadcasting this computer's name and a zero
// byte to the domain's "zs\nameserver\servers" mailslot, where every console reads the
// servers that answered.
//
// Clients holds at most kNameServerClientLimit texts: when it is full, the text added longest
// ago gives way to the new one, so that a stream of distinct datagrams over the life of the
// service cannot grow it without end.
//
// Not thread-safe: one thread (TPSNSThread) owns a name server.
#include <cstddef>
#include <deque>
#include <string>

#include "platform/mailslot/mailslot_client.h"
#include "platform/mailslot/mailslot_server.h"
#include "util/string_list.h"

namespace quenlar {

inline constexpr std::size_t kNameServerClientLimit = 10000;

class TPSNameServer {
 public:
  TPSNameServer();

  // Empties Clients and creates the "zs\nameserver\clients" mailslot; raises
  // EMailslotServerError when it cannot be created.
  void Start();
  // Every datagram waiting: its bytes (zero bytes included) become a text added to Clients,
  // and each is answered by Reply. Raises EMailslotClientError when a reply cannot be sent;
  // the datagrams after it stay for the next call.
  void ReadMessages(TMailslotServer& server);
  // Broadcasts this computer's name (config/this_computer_name.h) and a zero byte to
  // "zs\nameserver\servers".
  void Reply();

  const TStringList& Clients() const { return clients_; }
  TMailslotServer& Server() { return server_; }

 private:
  void AddClient(std::string text);

  TStringList clients_{/*sorted=*/true, TDuplicates::Ignore};
  // The texts of Clients in the order they were added, oldest first.
  std::deque<std::string> addedOrder_;
  TMailslotServer server_;
  TMailslotClient client_;
};

}  // namespace quenlar
