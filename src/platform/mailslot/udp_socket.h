#pragma once
// The UDP socket under a mailslot server or client: owns the descriptor, closes it once.
#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace quenlar {

class TUdpSocket {
 public:
  TUdpSocket() = default;
  ~TUdpSocket() { Close(); }
  TUdpSocket(TUdpSocket&& other) noexcept : fd_(other.Release()) {}
  TUdpSocket& operator=(TUdpSocket&& other) noexcept;
  TUdpSocket(const TUdpSocket&) = delete;
  TUdpSocket& operator=(const TUdpSocket&) = delete;

  // A new IPv4 datagram socket (close-on-exec); errno's value on failure, 0 on success.
  int Create();
  void Close();
  int Release();
  bool Valid() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

sockaddr_in SocketAddress(std::uint32_t address, std::uint16_t port);
// "127.0.0.1:3437".
std::string EndpointText(std::uint32_t address, std::uint16_t port);
// The system's text of an errno value ("Address already in use").
std::string SystemMessage(int error);

}  // namespace quenlar
