#include "platform/network/icmp_echo.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <linux/filter.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/network/icmp_echo_backend.h"
#include "platform/network/icmp_packet.h"
#include "platform/routing/backend_table.h"
#include "platform/system/process_context.h"

namespace quenlar {

namespace {

using TClock = std::chrono::steady_clock;

// Room for the largest IPv4 packet, so that no reply is ever cut short.
constexpr std::size_t kReceiveBufferSize = 65536;

class TSocket {
 public:
  explicit TSocket(int fd) : fd_(fd) {}
  ~TSocket() {
    if (fd_ >= 0) close(fd_);
  }
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// Every call gets its own identifier and sequence number, so that the replies of concurrent
// calls never mix; the process id spreads the numbers of different processes apart.
TEchoProbe NextProbe(std::uint32_t target, bool pingSocket) {
  static std::atomic<std::uint32_t> next{static_cast<std::uint32_t>(getpid()) * 2654435761u};
  std::uint32_t number = next.fetch_add(1, std::memory_order_relaxed);
  TEchoProbe probe;
  probe.target = target;
  probe.identifier = static_cast<std::uint16_t>(number);
  probe.sequence = static_cast<std::uint16_t>(number >> 16);
  probe.checkIdentifier = !pingSocket;
  return probe;
}

// A request the kernel refused to send, in the words of the Windows ICMP helper.
std::uint32_t StatusOfSendError(int error) {
  switch (error) {
    case ENETUNREACH:
      return ip_status::kDestNetUnreachable;
    case EHOSTUNREACH:
    case EHOSTDOWN:
      return ip_status::kDestHostUnreachable;
    case EMSGSIZE:
      return ip_status::kPacketTooBig;
    case ENOBUFS:
    case ENOMEM:
      return ip_status::kNoResources;
    case EACCES:
    case EINVAL:
    case EADDRNOTAVAIL:
      return ip_status::kBadDestination;
    default:
      return ip_status::kHwError;
  }
}

// A ping socket hears of ICMP errors through its error queue: the kernel reports the type and
// code, the sender of the error and the request it is about.
std::optional<TEchoAnswer> ReadQueuedError(int fd, std::vector<std::uint8_t>& buffer,
                                           const TEchoProbe& probe) {
  sockaddr_in original{};
  alignas(cmsghdr) char control[512];
  iovec io{buffer.data(), buffer.size()};
  msghdr message{};
  message.msg_name = &original;
  message.msg_namelen = sizeof(original);
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof(control);
  ssize_t size = recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
  if (size < 0) {
    // Nothing queued: clear a pending socket error so that poll stops reporting it.
    int error = 0;
    socklen_t length = sizeof(error);
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    return std::nullopt;
  }
  std::span<const std::uint8_t> request(buffer.data(), static_cast<std::size_t>(size));
  if (!IsOurEchoRequest(request, probe)) return std::nullopt;
  for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr;
       item = CMSG_NXTHDR(&message, item)) {
    if (item->cmsg_level != SOL_IP || item->cmsg_type != IP_RECVERR) continue;
    if (item->cmsg_len < CMSG_LEN(sizeof(sock_extended_err))) continue;
    sock_extended_err error;
    std::memcpy(&error, CMSG_DATA(item), sizeof(error));
    if (error.ee_origin == SO_EE_ORIGIN_LOCAL) {
      return TEchoAnswer{StatusOfSendError(static_cast<int>(error.ee_errno)), 0, 0};
    }
    if (error.ee_origin != SO_EE_ORIGIN_ICMP) continue;
    if (ntohl(original.sin_addr.s_addr) != probe.target) continue;
    auto status = StatusOfIcmpError(error.ee_type, error.ee_code);
    if (!status) continue;
    sockaddr_in offender{};
    if (item->cmsg_len >= CMSG_LEN(sizeof(sock_extended_err) + sizeof(offender))) {
      std::memcpy(&offender, CMSG_DATA(item) + sizeof(sock_extended_err), sizeof(offender));
    }
    return TEchoAnswer{*status, ntohl(offender.sin_addr.s_addr), 0};
  }
  return std::nullopt;
}

// Reads what has arrived until our answer turns up or nothing is left.
std::optional<TEchoAnswer> ReadArrived(int fd, bool pingSocket, std::vector<std::uint8_t>& buffer,
                                       const TEchoProbe& probe) {
  while (true) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof(from);
    ssize_t size = recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                            reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (size < 0) {
      if (errno == EINTR) continue;
      // EAGAIN: all read. Anything else is a pending socket error that this read cleared; the
      // ICMP message behind it arrives as a packet of its own.
      return std::nullopt;
    }
    std::span<const std::uint8_t> packet(buffer.data(), static_cast<std::size_t>(size));
    auto answer = pingSocket ? ReadIcmpMessage(packet, ntohl(from.sin_addr.s_addr), probe)
                             : ReadIcmpPacket(packet, probe);
    if (answer) return answer;
  }
}

// A raw socket receives a copy of every ICMP packet of the machine. Left unfiltered, the replies
// to other callers' echoes fill its queue while its thread waits for a core, and the kernel then
// drops whatever comes next, its own reply included. The kernel therefore queues only answers
// (ICMP_FILTER), and of the echo replies only those carrying this call's identifier (a socket
// filter); error messages are few and matched when read.
void KeepOnlyOurAnswers(int fd, std::uint16_t identifier) {
  icmp_filter types{};
  types.data = ~((1u << ICMP_ECHOREPLY) | (1u << ICMP_DEST_UNREACH) | (1u << ICMP_SOURCE_QUENCH) |
                 (1u << ICMP_TIME_EXCEEDED) | (1u << ICMP_PARAMETERPROB));
  setsockopt(fd, SOL_RAW, ICMP_FILTER, &types, sizeof(types));
  // The filter sees the packet from its IP header on.
  sock_filter program[] = {
      BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0),                     // X = IP header length
      BPF_STMT(BPF_LD | BPF_B | BPF_IND, 0),                      // A = ICMP type
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ICMP_ECHOREPLY, 0, 2),  // not a reply: keep
      BPF_STMT(BPF_LD | BPF_H | BPF_IND, 4),                      // A = identifier
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, identifier, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFF),  // keep
      BPF_STMT(BPF_RET | BPF_K, 0),           // drop
  };
  sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  // Without the filter the call still works; it only risks its reply under heavy load.
  setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof(filter));
  // What arrived before the filters were in place may fill the queue by now: empty it before
  // the request goes out, or the reply could find no room.
  std::uint8_t discard[256];
  while (recv(fd, discard, sizeof(discard), MSG_DONTWAIT) >= 0 || errno == EINTR) {
  }
}

int SocketEcho(std::uint32_t address, std::string_view payload, std::uint32_t timeoutMs,
               TEchoReply& reply) {
  reply = TEchoReply{};
  bool pingSocket = true;
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd < 0) {
    pingSocket = false;
    fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) return errno;
  }
  TSocket closer(fd);
  TEchoProbe probe = NextProbe(address, pingSocket);
  if (pingSocket) {
    int on = 1;
    setsockopt(fd, SOL_IP, IP_RECVERR, &on, sizeof(on));
  } else {
    KeepOnlyOurAnswers(fd, probe.identifier);
  }

  std::vector<std::uint8_t> request = BuildEchoRequest(probe, payload);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(address);
  TClock::time_point start = TClock::now();
  TClock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
  ssize_t sent;
  do {
    sent = sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                  sizeof(to));
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) {
    reply.status = StatusOfSendError(errno);
    return 0;
  }

  std::vector<std::uint8_t> buffer(kReceiveBufferSize);
  while (true) {
    TClock::time_point now = TClock::now();
    if (now >= deadline) break;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    pollfd waiting{fd, POLLIN, 0};
    int ready = poll(&waiting, 1, static_cast<int>(std::min<decltype(left)>(left, INT_MAX)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    std::optional<TEchoAnswer> answer;
    if (pingSocket && (waiting.revents & POLLERR) != 0) answer = ReadQueuedError(fd, buffer, probe);
    if (!answer) answer = ReadArrived(fd, pingSocket, buffer, probe);
    if (answer) {
      auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start);
      reply.address = answer->from;
      reply.status = answer->status;
      reply.dataSize = answer->dataSize;
      reply.roundTripMs = static_cast<std::uint32_t>(elapsed.count());
      return 0;
    }
    if ((waiting.revents & POLLNVAL) != 0) break;
  }
  reply.status = ip_status::kReqTimedOut;
  return 0;
}

class TSocketEchoBackend final : public TIcmpEchoBackend {
 public:
  int Echo(std::uint32_t address, std::string_view payload, std::uint32_t timeoutMs,
           TEchoReply& reply) override {
    return SocketEcho(address, payload, timeoutMs, reply);
  }
};

}  // namespace

std::shared_ptr<TIcmpEchoBackend> SocketEchoBackend() {
  return std::make_shared<TSocketEchoBackend>();
}

int SendIcmpEcho(std::uint32_t address, std::string_view payload, std::uint32_t timeoutMs,
                 TEchoReply& reply) {
  reply = TEchoReply{};
  std::shared_ptr<const TBackendTable> table = CurrentBackends();
  return table->For(table->RouteAddress(address)).echo->Echo(address, payload, timeoutMs, reply);
}

}  // namespace quenlar
