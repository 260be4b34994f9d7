/*
 * Wraps a UDP descriptor with single ownership. Moves hand the descriptor over through Release,
 * and Close runs before a new descriptor is taken. The free helpers convert host-order addresses
 * for the socket calls and format endpoints and errno texts.
 */
#include "platform/mailslot/udp_socket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/network/ipv4_address.h"

namespace quenlar {

TUdpSocket& TUdpSocket::operator=(TUdpSocket&& other) noexcept {
  if (this != &other) {
    // The self-check stops a self-move from closing the descriptor it is about to keep.
    Close();
    fd_ = other.Release();
  }
  return *this;
}

int TUdpSocket::Create() {
  Close();
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  return fd_ >= 0 ? 0 : errno;
}

void TUdpSocket::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

int TUdpSocket::Release() {
  return std::exchange(fd_, -1);
}

sockaddr_in SocketAddress(std::uint32_t address, std::uint16_t port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  // Both the port and the host-order address are converted to network byte order.
  result.sin_port = htons(port);
  result.sin_addr.s_addr = htonl(address);
  return result;
}

std::string EndpointText(std::uint32_t address, std::uint16_t port) {
  return FormatIPv4(address) + ":" + std::to_string(port);
}

std::string SystemMessage(int error) {
  return std::system_category().message(error);
}

}  // namespace quenlar
