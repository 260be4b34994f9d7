#pragma once
// The writing end of a mailslot: each Write sends one UDP datagram to the endpoint of the path
// the receiver settings make (mailslot_path.h). A datagram nobody reads is lost without an
// error, as a mailslot message is.
//
// Not thread-safe: one thread owns a client.
#include <cstddef>
#include <string>

#include "platform/mailslot/udp_socket.h"

namespace quenlar {

enum TMailslotReceiver : int {
  rcLocalComputer = 0,     // \\.\mailslot\NAME
  rcPrimaryDomain = 1,     // \\*\mailslot\NAME (ReceiverName is not used)
  rcDomainOrComputer = 2,  // \\ReceiverName\mailslot\NAME
};

class TMailslotClient {
 public:
  TMailslotClient() = default;

  const std::string& MailslotName() const { return name_; }  // "mailbox" until set
  void SetMailslotName(std::string name) { name_ = std::move(name); }
  const std::string& ReceiverName() const { return receiverName_; }
  void SetReceiverName(std::string name) { receiverName_ = std::move(name); }
  TMailslotReceiver Receiver() const { return receiver_; }
  void SetReceiver(TMailslotReceiver receiver) { receiver_ = receiver; }

  // The path the settings name, e.g. "\\*\mailslot\zs\nameserver\servers".
  std::string Path() const;

  // Sends `count` bytes as one datagram and returns `count`. Raises EMailslotClientError with
  // the system's message when the path has no endpoint or the datagram cannot be sent (larger
  // than 65507 bytes, for one).
  std::size_t Write(const void* buffer, std::size_t count);

 private:
  std::string name_ = "mailbox";
  std::string receiverName_;
  TMailslotReceiver receiver_ = rcLocalComputer;
  TUdpSocket socket_;
};

}  // namespace quenlar
