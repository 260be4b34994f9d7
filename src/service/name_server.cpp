/*
 * Keeps the text of each console datagram as a client and answers every datagram with this
 * computer's name. AddClient keeps a sorted list that ignores duplicates and is capped at the
 * limit, using addedOrder_ as its eviction queue. ReadMessages drains the mailslot, adding each
 * datagram and then replying to it.
 */
#include "service/name_server.h"

#include <vector>

#include "config/this_computer_name.h"
#include "platform/mailslot/mailslot_ports.h"

namespace quenlar {

TPSNameServer::TPSNameServer() {
  client_.SetReceiver(rcPrimaryDomain);
  client_.SetMailslotName(std::string(kNameServerServersMailslot));
}

void TPSNameServer::Start() {
  clients_.Clear();
  addedOrder_.clear();
  server_.SetMailslotName(std::string(kNameServerClientsMailslot));
}

void TPSNameServer::AddClient(std::string text) {
  // A text already present neither moves nor renews its place in addedOrder_, so eviction goes by
  // first arrival.
  if (clients_.IndexOf(text) >= 0) return;
  // At the limit the oldest text is removed first, so Count never exceeds the limit.
  if (clients_.Count() >= kNameServerClientLimit && !addedOrder_.empty()) {
    long oldest = clients_.IndexOf(addedOrder_.front());
    if (oldest >= 0) clients_.Delete(static_cast<std::size_t>(oldest));
    addedOrder_.pop_front();
  }
  clients_.Add(text);
  addedOrder_.push_back(std::move(text));
}

void TPSNameServer::ReadMessages(TMailslotServer& server) {
  std::vector<char> buffer;
  while (server.MessageCount() > 0) {
    // A size that cannot be read becomes a zero-length buffer.
    std::size_t size = server.NextSize().value_or(0);
    buffer.resize(size);
    std::size_t read = server.Read(buffer.data(), buffer.size());
    AddClient(std::string(buffer.data(), read));
    Reply();
  }
}

void TPSNameServer::Reply() {
  client_.SetReceiver(rcPrimaryDomain);
  // Clients is sorted, so the receiver name is the last text in sort order, not the latest one
  // added; it is empty when there are no clients.
  client_.SetReceiverName(clients_.Empty() ? std::string() : clients_[clients_.Count() - 1]);
  client_.SetMailslotName(std::string(kNameServerServersMailslot));
  std::string answer = ThisComputerName();
  // The trailing zero byte is sent as part of the datagram.
  answer.push_back('\0');
  client_.Write(answer.data(), answer.size());
}

}  // namespace quenlar
