/*
 * Sends each message as one datagram to a Unix-domain socket, formatted as a syslog line: the
 * priority in angle brackets, a local timestamp, the identity with its process id, and the text.
 * The socket is created once in the constructor. If that fails, Send drops every message.
 */
#include "service/syslog_sender.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace quenlar {

namespace {
// Daemon facility 3 sits above the three priority bits, so an error gives 24 | 3 = 27.
constexpr int kFacilityDaemon = 3 << 3;
constexpr std::size_t kMaxMessage = 2048;
}  // namespace

TSyslogSender::TSyslogSender(std::string identity, std::string socketPath)
    : identity_(std::move(identity)), socketPath_(std::move(socketPath)) {
  fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

TSyslogSender::~TSyslogSender() {
  if (fd_ >= 0) close(fd_);
}

void TSyslogSender::Send(int priority, const std::string& message) {
  if (fd_ < 0) return;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path that cannot fit in sun_path together with its terminator cannot be addressed, so the
  // message is dropped.
  if (socketPath_.size() >= sizeof(address.sun_path)) return;
  std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
  // The message is cut to 2048 bytes so the datagram stays bounded.
  std::string line = "<" + std::to_string(kFacilityDaemon | priority) + ">" + stamp + " " +
                     identity_ + "[" + std::to_string(getpid()) +
                     "]: " + message.substr(0, kMaxMessage);
  // Nothing listens when the system runs no log service: the message is lost, not the daemon.
  sendto(fd_, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
         reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

}  // namespace quenlar
