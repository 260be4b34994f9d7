/*
 * Sends mailslot messages as UDP datagrams. Path builds the path text from the receiver kind.
 * Write resolves that path to an endpoint through ResolveMailslotPath on every call, then sends
 * one datagram on a socket it creates on first use and keeps for later writes. A failure at any
 * step is raised as EMailslotClientError naming the path.
 */
#include "platform/mailslot/mailslot_client.h"

#include <sys/socket.h>

#include <cerrno>

#include "platform/mailslot/mailslot_error.h"
#include "platform/mailslot/mailslot_path.h"

namespace quenlar {

std::string TMailslotClient::Path() const {
  switch (receiver_) {
    case rcPrimaryDomain:
      return MailslotPathText("*", name_);
    case rcDomainOrComputer:
      return MailslotPathText(receiverName_, name_);
    case rcLocalComputer:
    // Any receiver value outside the enum falls back to this computer.
    default:
      return MailslotPathText(".", name_);
  }
}

std::size_t TMailslotClient::Write(const void* buffer, std::size_t count) {
  const std::string path = Path();
  TMailslotEndpoint endpoint;
  try {
    // The path is resolved again on each Write, so changed names, settings or host addresses apply
    // to the next datagram.
    endpoint = ResolveMailslotPath(path);
  } catch (const EMailslotError& error) {
    throw EMailslotClientError("Cannot write to the mailslot " + path + ": " + error.Message());
  }
  auto fail = [&](int error) {
    throw EMailslotClientError("Cannot write to the mailslot " + path + " (UDP " +
                               EndpointText(endpoint.address, endpoint.port) +
                               "): " + SystemMessage(error));
  };
  // The socket is created once and reused. If enabling broadcast fails, the socket is closed so
  // that the next Write starts over.
  if (!socket_.Valid()) {
    if (int error = socket_.Create()) fail(error);
    // A domain path sends to the broadcast address, which the system refuses without this.
    int on = 1;
    if (setsockopt(socket_.Fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
      int error = errno;
      socket_.Close();
      fail(error);
    }
  }
  sockaddr_in address = SocketAddress(endpoint.address, endpoint.port);
  ssize_t sent;
  do {
    sent = sendto(socket_.Fd(), buffer, count, 0, reinterpret_cast<const sockaddr*>(&address),
                  sizeof address);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) fail(errno);
  return static_cast<std::size_t>(sent);
}

}  // namespace quenlar
