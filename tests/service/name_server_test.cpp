// The name server with real datagrams: requests go to this computer's clients mailslot, and
// the test reads the replies broadcast to the domain's servers mailslot, as a console does.
#include "service/name_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "config/this_computer_name.h"
#include "mailslot_test_ports.h"
#include "platform/mailslot/mailslot_client.h"
#include "platform/mailslot/mailslot_error.h"
#include "platform/mailslot/mailslot_ports.h"

namespace quenlar {
namespace {

constexpr int kArrival = 5000;  // bounds a wait for a datagram that is on its way
const std::string kMarker = "end of the replies";

class NameServerTest : public testing::Test {
 protected:
  // Each test its own ports (mailslot_test_ports.h), then the replies reader and the name
  // server on them.
  void Begin(int slot) {
    ports_.emplace(slot);
    replies_.SetReceiveBroadcasts(true);
    replies_.SetMailslotName(std::string(kNameServerServersMailslot));
    requests_.SetMailslotName(std::string(kNameServerClientsMailslot));
    nameServer_.Start();
  }

  void Request(const std::string& text) { requests_.Write(text.data(), text.size()); }

  // Answers the requests sent so far, once all of them have arrived.
  void Answer(std::size_t requests) {
    ASSERT_TRUE(nameServer_.Server().WaitForMessage(kArrival)) << "no request arrived";
    for (int look = 0; nameServer_.Server().MessageCount() < requests; ++look) {
      ASSERT_LT(look, kArrival) << "a request was lost";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    nameServer_.ReadMessages(nameServer_.Server());
  }

  // The replies broadcast so far: a marker broadcast after them closes the list, so nothing
  // sent before it is missed.
  std::vector<std::string> Replies() {
    TMailslotClient marker;
    marker.SetReceiver(rcPrimaryDomain);
    marker.SetMailslotName(std::string(kNameServerServersMailslot));
    marker.Write(kMarker.data(), kMarker.size());
    std::vector<std::string> replies;
    std::string buffer(kLargestMailslotMessage, '\0');
    while (replies_.WaitForMessage(kArrival)) {
      std::string reply(buffer.data(), replies_.Read(buffer.data(), buffer.size()));
      if (reply == kMarker) return replies;
      replies.push_back(std::move(reply));
    }
    ADD_FAILURE() << "the marker was lost";
    return replies;
  }

  static std::string ComputerNameReply() { return ThisComputerName() + std::string(1, '\0'); }

  std::optional<TMailslotTestPorts> ports_;
  TMailslotServer replies_;
  TMailslotClient requests_;
  TPSNameServer nameServer_;
};

TEST_F(NameServerTest, ARequestAddsItsTextAndIsAnsweredOnce) {
  Begin(20);
  Request(std::string("PC-12\0", 6));
  Answer(1);
  ASSERT_EQ(nameServer_.Clients().Count(), 1u);
  EXPECT_EQ(nameServer_.Clients()[0], std::string("PC-12\0", 6));
  EXPECT_EQ(nameServer_.Clients()[0].size(), 6u);
  EXPECT_EQ(Replies(), std::vector<std::string>{ComputerNameReply()});
}

TEST_F(NameServerTest, TwoIdenticalRequestsAddOneEntryAndAreAnsweredTwice) {
  Begin(21);
  Request(std::string("PC-12\0", 6));
  Request(std::string("PC-12\0", 6));
  Answer(2);
  EXPECT_EQ(nameServer_.Clients().Count(), 1u);
  EXPECT_EQ(Replies(), std::vector<std::string>(2, ComputerNameReply()));
}

TEST_F(NameServerTest, TheLargestDatagramIsATextLikeAnyOther) {
  Begin(22);
  std::string largest(kLargestMailslotMessage, 'L');
  largest[100] = '\0';
  Request(largest);
  Answer(1);
  ASSERT_EQ(nameServer_.Clients().Count(), 1u);
  EXPECT_EQ(nameServer_.Clients()[0], largest);
  EXPECT_EQ(Replies(), std::vector<std::string>{ComputerNameReply()});
}

TEST_F(NameServerTest, WithoutRequestsNothingIsSent) {
  Begin(23);
  nameServer_.ReadMessages(nameServer_.Server());
  EXPECT_EQ(nameServer_.Clients().Count(), 0u);
  EXPECT_EQ(Replies(), std::vector<std::string>{});
}

TEST_F(NameServerTest, ClientsKeepsTheNewestTenThousandTexts) {
  Begin(24);
  // The replies are not read here: many more than a socket holds.
  replies_.Close();
  constexpr std::size_t kTexts = kNameServerClientLimit + 5;
  constexpr std::size_t kBatch = 50;  // well inside a socket's buffer
  auto text = [](std::size_t i) { return "PC-" + std::to_string(100000 + i); };
  for (std::size_t first = 0; first < kTexts; first += kBatch) {
    std::size_t count = std::min(kBatch, kTexts - first);
    for (std::size_t i = first; i < first + count; ++i) Request(text(i));
    Answer(count);
  }
  const TStringList& clients = nameServer_.Clients();
  EXPECT_EQ(clients.Count(), kNameServerClientLimit);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(clients.IndexOf(text(i)), -1) << text(i);
  EXPECT_GE(clients.IndexOf(text(5)), 0);
  EXPECT_GE(clients.IndexOf(text(kTexts - 1)), 0);
  // A text already there neither grows the list nor pushes the oldest out.
  Request(text(kTexts - 1));
  Answer(1);
  EXPECT_EQ(clients.Count(), kNameServerClientLimit);
  EXPECT_GE(clients.IndexOf(text(5)), 0);
}

TEST(NameServer, StartingOnAMailslotInUseFails) {
  TMailslotTestPorts ports(25);
  TMailslotServer holder;
  holder.SetMailslotName(std::string(kNameServerClientsMailslot));
  TPSNameServer nameServer;
  EXPECT_THROW(nameServer.Start(), EMailslotServerError);
}

}  // namespace
}  // namespace quenlar
