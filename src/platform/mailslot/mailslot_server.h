#pragma once
// The reading end of a mailslot: a UDP socket bound to the mailslot's port on 127.0.0.1 (this
// computer, "\\.\mailslot\NAME"), or, for a reader of replies sent to the domain
// ("\\*\mailslot\NAME"), on the broadcast address, shared with other such readers.
//
// The server has no notification thread (no MessagePolling, PollingInterval or OnNewMessage):
// its owner asks MessageCount and reads, so the mailslot always has exactly one reading thread.
//
// Datagrams are taken from the socket into a queue when the owner asks; the queue holds at
// most about kMailslotQueueLimit bytes, beyond which datagrams wait in the socket's buffer and
// the kernel drops what does not fit, so a flood never grows the process.
//
// Not thread-safe: one thread owns a server.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/mailslot/udp_socket.h"

namespace quenlar {

// The bytes the queue of one server holds before it leaves datagrams in the socket; an empty
// datagram counts as kMailslotQueueEntryCost bytes, so that their number is bounded too.
inline constexpr std::size_t kMailslotQueueLimit = 1024 * 1024;
inline constexpr std::size_t kMailslotQueueEntryCost = 64;
// The largest payload of a UDP datagram over IPv4.
inline constexpr std::size_t kLargestMailslotMessage = 65507;

class TMailslotServer {
 public:
  TMailslotServer() = default;

  // "mailbox" until set; a server has no mailslot until its name is set.
  const std::string& MailslotName() const { return name_; }
  // Creates the mailslot of `name` (closing the one it had). Raises EMailslotServerError with
  // the system's message when it cannot be created (an unknown name, the port in use);
  // the server then has no mailslot.
  void SetMailslotName(std::string name);

  // Read replies sent to the domain: bind the broadcast address instead of 127.0.0.1. Set it
  // before the name; setting it on an open server creates the mailslot again.
  bool ReceiveBroadcasts() const { return receiveBroadcasts_; }
  void SetReceiveBroadcasts(bool receiveBroadcasts);

  // Larger datagrams are dropped on arrival; 0 accepts any size.
  std::size_t MaxMessageSize() const { return maxMessageSize_; }
  void SetMaxMessageSize(std::size_t size) { maxMessageSize_ = size; }
  // How long Read waits for a datagram, in ms; -1 waits for ever, 0 not at all.
  int ReadTimeOut() const { return readTimeOut_; }
  void SetReadTimeOut(int milliseconds) { readTimeOut_ = milliseconds; }

  bool Active() const { return socket_.Valid(); }
  // "\\.\mailslot\NAME", or "\\*\mailslot\NAME" for a reader of broadcasts.
  std::string Path() const;
  void Close();

  // Datagrams waiting (0 without a mailslot). Never blocks.
  std::size_t MessageCount();
  // The size of the next datagram; nothing when none waits. Never blocks.
  std::optional<std::size_t> NextSize();
  // Waits up to `milliseconds` (-1: for ever) until a datagram waits; true when one does.
  // False at once without a mailslot.
  bool WaitForMessage(int milliseconds);
  // Takes the next datagram into `buffer` and returns its size, waiting up to ReadTimeOut for
  // one. Raises EMailslotServerError without a mailslot, when none arrives in time, or when
  // `size` is too small for it (the datagram then stays next).
  std::size_t Read(void* buffer, std::size_t size);

 private:
  void Create();
  // Moves waiting datagrams from the socket into the queue, up to its limit.
  void TakeWaiting();
  bool WaitForDatagram(int milliseconds);
  [[noreturn]] void Fail(const std::string& what, int error) const;

  std::string name_ = "mailbox";
  bool receiveBroadcasts_ = false;
  std::size_t maxMessageSize_ = 0;
  int readTimeOut_ = -1;
  TUdpSocket socket_;
  std::uint32_t boundAddress_ = 0;
  std::uint16_t boundPort_ = 0;
  std::deque<std::string> queue_;
  std::size_t queuedCost_ = 0;
  std::vector<char> receiveBuffer_;
};

}  // namespace quenlar
