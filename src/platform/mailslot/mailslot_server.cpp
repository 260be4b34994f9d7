/*
 * Receives mailslot messages on a UDP socket bound to the mailslot's port. Create binds the
 * socket. TakeWaiting drains datagrams without blocking into a queue bounded by bytes.
 * MessageCount, NextSize, WaitForMessage and Read each drain first, then answer from the queue.
 * queuedCost_ counts the queue's bytes plus a fixed cost per entry and changes with each push and
 * pop. Renaming, or switching broadcast mode while open, closes the socket and clears the queue
 * before binding again.
 */
#include "platform/mailslot/mailslot_server.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/mailslot/mailslot_error.h"
#include "platform/mailslot/mailslot_path.h"
#include "platform/mailslot/mailslot_ports.h"
#include "platform/system/process_context.h"
#include "util/clock.h"

namespace quenlar {

namespace {

// One more than the largest datagram, so that a larger one shows as truncated.
constexpr std::size_t kReceiveBufferSize = kLargestMailslotMessage + 1;

// An empty message still costs 64 bytes, so empty datagrams fill the 1 MiB limit after 16384
// entries.
std::size_t QueueCost(const std::string& message) {
  return message.size() + kMailslotQueueEntryCost;
}

}  // namespace

std::string TMailslotServer::Path() const {
  return MailslotPathText(receiveBroadcasts_ ? "*" : ".", name_);
}

void TMailslotServer::SetMailslotName(std::string name) {
  // Close runs before the name changes, so messages queued for the old mailslot are dropped even
  // if Create then raises.
  Close();
  name_ = std::move(name);
  Create();
}

void TMailslotServer::SetReceiveBroadcasts(bool receiveBroadcasts) {
  if (receiveBroadcasts == receiveBroadcasts_) return;
  receiveBroadcasts_ = receiveBroadcasts;
  if (Active()) {
    Close();
    Create();
  }
}

void TMailslotServer::Close() {
  socket_.Close();
  queue_.clear();
  queuedCost_ = 0;
  // Assigning an empty vector releases the buffer's memory; Create sizes it again.
  receiveBuffer_ = {};
}

[[noreturn]] void TMailslotServer::Fail(const std::string& what, int error) const {
  throw EMailslotServerError(what + " the mailslot " + Path() + " (UDP " +
                             EndpointText(boundAddress_, boundPort_) +
                             "): " + SystemMessage(error));
}

void TMailslotServer::Create() {
  try {
    // The port is looked up before any socket exists, so an unknown name leaves the server
    // inactive.
    boundPort_ = MailslotPort(name_);
  } catch (const EMailslotError& error) {
    throw EMailslotServerError("Cannot create the mailslot " + Path() + ": " + error.Message());
  }
  boundAddress_ =
      receiveBroadcasts_ ? ProcessContext()->settings.mailslotBroadcast : kMailslotLocalAddress;
  // The socket is built in a local and moved into socket_ only after bind succeeds. On any earlier
  // failure the server stays inactive and the local's destructor closes the descriptor.
  TUdpSocket socket;
  if (int error = socket.Create()) Fail("Cannot create", error);
  if (receiveBroadcasts_) {
    // Every reader of the domain's replies gets its own copy of each broadcast.
    int on = 1;
    if (setsockopt(socket.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        setsockopt(socket.Fd(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) {
      Fail("Cannot share", errno);
    }
  }
  sockaddr_in address = SocketAddress(boundAddress_, boundPort_);
  if (bind(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    Fail("Cannot create", errno);
  }
  receiveBuffer_.resize(kReceiveBufferSize);
  socket_ = std::move(socket);
}

void TMailslotServer::TakeWaiting() {
  if (!Active()) return;
  // Draining stops once the limit is reached, and further datagrams stay in the socket until Read
  // frees room. The last datagram taken can push the cost past the limit by up to one message.
  while (queuedCost_ < kMailslotQueueLimit) {
    ssize_t got =
        recv(socket_.Fd(), receiveBuffer_.data(), receiveBuffer_.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      Fail("Cannot read", errno);
    }
    auto size = static_cast<std::size_t>(got);
    if (size > kLargestMailslotMessage || (maxMessageSize_ != 0 && size > maxMessageSize_)) {
      continue;  // too large for this mailslot: dropped, as Windows drops it
    }
    queue_.emplace_back(receiveBuffer_.data(), size);
    queuedCost_ += QueueCost(queue_.back());
  }
}

std::size_t TMailslotServer::MessageCount() {
  TakeWaiting();
  return queue_.size();
}

std::optional<std::size_t> TMailslotServer::NextSize() {
  TakeWaiting();
  if (queue_.empty()) return std::nullopt;
  return queue_.front().size();
}

bool TMailslotServer::WaitForDatagram(int milliseconds) {
  // A real socket: the wait is on real time, and a test clock's time moves on meanwhile.
  TBlockingOutsideClock outside;
  pollfd waiting{socket_.Fd(), POLLIN, 0};
  int ready = poll(&waiting, 1, milliseconds);
  if (ready < 0 && errno != EINTR) Fail("Cannot wait on", errno);
  return ready > 0;
}

bool TMailslotServer::WaitForMessage(int milliseconds) {
  if (!Active()) return false;
  TakeWaiting();
  // With a message already queued, or with a zero timeout, this answers without waiting.
  if (!queue_.empty() || milliseconds == 0) return !queue_.empty();
  using std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
  while (queue_.empty()) {
    // A left of -1 makes poll wait without limit. For a positive timeout the remaining time is
    // recomputed on each pass, so dropped oversized datagrams do not extend the deadline.
    int left = -1;
    if (milliseconds > 0) {
      auto remaining =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now())
              .count();
      if (remaining <= 0) break;
      left = static_cast<int>(remaining);
    }
    WaitForDatagram(left);
    TakeWaiting();  // a datagram too large for the mailslot is dropped: wait on
  }
  return !queue_.empty();
}

std::size_t TMailslotServer::Read(void* buffer, std::size_t size) {
  if (!Active()) {
    throw EMailslotServerError("The mailslot " + Path() +
                               " is not open: set its MailslotName first.");
  }
  WaitForMessage(readTimeOut_);
  if (queue_.empty()) {
    throw EMailslotServerError("No message arrived at the mailslot " + Path() + " within " +
                               std::to_string(readTimeOut_) + " ms.");
  }
  const std::string& next = queue_.front();
  if (next.size() > size) {
    throw EMailslotServerError("The message of " + std::to_string(next.size()) +
                               " bytes at the mailslot " + Path() + " does not fit a buffer of " +
                               std::to_string(size) + " bytes.");
  }
  // memcpy is skipped for an empty message, which is still popped and reported as size 0.
  if (!next.empty()) std::memcpy(buffer, next.data(), next.size());
  std::size_t read = next.size();
  queuedCost_ -= QueueCost(next);
  queue_.pop_front();
  return read;
}

}  // namespace quenlar
