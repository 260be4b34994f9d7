// The mailslot stand-in with real datagrams on 127.0.0.0/8: names and their ports, paths and
// their endpoints, and what a server makes of what clients send it.
#include <gtest/gtest.h>

#include <string>

#include "mailslot_test_ports.h"
#include "platform/mailslot/mailslot_client.h"
#include "platform/mailslot/mailslot_error.h"
#include "platform/mailslot/mailslot_path.h"
#include "platform/mailslot/mailslot_ports.h"
#include "platform/mailslot/mailslot_server.h"
#include "scoped_env.h"

namespace quenlar {
namespace {

// Long enough for a datagram on the loopback to arrive on any machine; never reached when it
// does.
constexpr int kArrival = 5000;

// The name-server mailslots that most tests use: clients has the fixed port 3437 and servers has
// 3438, before any offset.
const std::string kClients(kNameServerClientsMailslot);
const std::string kServers(kNameServerServersMailslot);

// Sends one datagram through a fresh client, by default to this computer's clients mailslot. It
// returns the byte count that Write reports, so an empty datagram yields 0, and client errors
// propagate as exceptions.
std::size_t Send(const std::string& bytes, TMailslotReceiver receiver = rcLocalComputer,
                 const std::string& mailslot = kClients, const std::string& receiverName = "") {
  TMailslotClient client;
  client.SetMailslotName(mailslot);
  client.SetReceiver(receiver);
  client.SetReceiverName(receiverName);
  return client.Write(bytes.data(), bytes.size());
}

// An expected port of nullopt means the name has no fixed port.
struct TPortCase {
  std::string name;
  std::optional<std::uint16_t> port;
};

class MailslotPortTest : public testing::TestWithParam<TPortCase> {};

TEST_P(MailslotPortTest, NamesHaveTheirFixedPorts) {
  EXPECT_EQ(FixedMailslotPort(GetParam().name), GetParam().port);
}

// The uppercase row shows that names match without regard to case. The last row shows that a
// prefix of a known name is not accepted.
INSTANTIATE_TEST_SUITE_P(Table, MailslotPortTest,
                         testing::Values(TPortCase{"zs\\nameserver\\clients", 3437},
                                         TPortCase{"zs\\nameserver\\servers", 3438},
                                         TPortCase{"ZS\\NameServer\\Clients", 3437},
                                         TPortCase{"mailbox", std::nullopt},
                                         TPortCase{"zs\\nameserver", std::nullopt}));

// Each test passes its own number to TMailslotTestPorts, and the port that MailslotPort returns is
// the fixed port plus ports.Offset().
TEST(MailslotPorts, TheOffsetMovesEveryPort) {
  TMailslotTestPorts ports(1);
  EXPECT_EQ(MailslotPort(kClients), 3437 + ports.Offset());
  EXPECT_EQ(MailslotPort(kServers), 3438 + ports.Offset());
}

// With an offset of 63000, clients would get 3437 + 63000 = 66437, which is above 65535, so the
// lookup throws instead of wrapping.
TEST(MailslotPorts, AnUnknownNameOrAPortOutOfRangeIsAnError) {
  EXPECT_THROW(MailslotPort("mailbox"), EMailslotError);
  TScopedSettings far([](TProcessSettings& settings) { settings.mailslotPortOffset = 63000; });
  try {
    MailslotPort(kClients);
    FAIL() << "a port beyond 65535 was accepted";
  } catch (const EMailslotError& error) {
    EXPECT_NE(error.Message().find("outside 1..65535"), std::string::npos) << error.Message();
  }
}

struct TSettingCase {
  const char* variable;
  std::string value;
  int offset;
  std::uint32_t broadcast;
  // When error is set, the expected offset and broadcast are the defaults, because a refused value
  // leaves them unchanged.
  std::string error;  // a part of the refusal; empty: accepted
};

class MailslotSettingTest : public testing::TestWithParam<TSettingCase> {};

// TEnvVariable sets one variable for this case only. ReadProcessSettings records a bad value in
// mailslotSettingError instead of throwing.
TEST_P(MailslotSettingTest, AreReadFromTheEnvironment) {
  const TSettingCase& c = GetParam();
  TEnvVariable variable(c.variable, c.value);
  TProcessSettings settings = ReadProcessSettings();
  EXPECT_EQ(settings.mailslotPortOffset, c.offset);
  EXPECT_EQ(settings.mailslotBroadcast, c.broadcast);
  if (c.error.empty()) {
    EXPECT_EQ(settings.mailslotSettingError, "");
  } else {
    EXPECT_NE(settings.mailslotSettingError.find(c.error), std::string::npos)
        << settings.mailslotSettingError;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Variables, MailslotSettingTest,
    testing::Values(TSettingCase{kMailslotPortOffsetVariable, "21000", 21000, kLoopbackBroadcast,
                                 ""},
                    TSettingCase{kMailslotPortOffsetVariable, "-400", -400, kLoopbackBroadcast, ""},
                    TSettingCase{kMailslotPortOffsetVariable, "12x", 0, kLoopbackBroadcast,
                                 "QUENLAR_MAILSLOT_PORT_OFFSET is not a whole number"},
                    TSettingCase{kMailslotPortOffsetVariable, "70000", 0, kLoopbackBroadcast,
                                 "QUENLAR_MAILSLOT_PORT_OFFSET"},
                    TSettingCase{kMailslotBroadcastVariable, "127.0.0.255", 0, 0x7F0000FF, ""},
                    TSettingCase{kMailslotBroadcastVariable, "net", 0, kLoopbackBroadcast,
                                 "QUENLAR_MAILSLOT_BROADCAST is not an IPv4 address: \"net\""}));

// The refusal recorded at startup surfaces only when a mailslot is created. The server then throws
// with that text and stays inactive.
TEST(MailslotSettings, ARefusedSettingIsReportedByTheMailslot) {
  TScopedSettings refused(
      [](TProcessSettings& settings) { settings.mailslotSettingError = "the refusal"; });
  TMailslotServer server;
  try {
    server.SetMailslotName(kClients);
    FAIL() << "the mailslot was created";
  } catch (const EMailslotServerError& error) {
    EXPECT_NE(error.Message().find("the refusal"), std::string::npos) << error.Message();
  }
  EXPECT_FALSE(server.Active());
}

struct TPathCase {
  std::string path;
  bool valid;
  std::string host, name;
  // The canonical text keeps the host's case but writes "mailslot" in lower case, as the PC-12 row
  // shows.
  std::string text;  // the path MailslotPathText makes of the parts; the same when empty
};

class MailslotPathTest : public testing::TestWithParam<TPathCase> {};

TEST_P(MailslotPathTest, SplitsIntoHostAndName) {
  const TPathCase& c = GetParam();
  std::optional<TMailslotPath> parts = ParseMailslotPath(c.path);
  ASSERT_EQ(parts.has_value(), c.valid);
  if (!c.valid) return;
  EXPECT_EQ(parts->host, c.host);
  EXPECT_EQ(parts->name, c.name);
  // The path is rebuilt from its parts and compared with the canonical text, or with the input
  // when no text is given.
  EXPECT_EQ(MailslotPathText(parts->host, parts->name), c.text.empty() ? c.path : c.text);
}

// The invalid rows are a pipe instead of a mailslot, an empty host, an empty name, and a path
// without the leading backslashes.
INSTANTIATE_TEST_SUITE_P(Shapes, MailslotPathTest,
                         testing::Values(TPathCase{"\\\\.\\mailslot\\zs\\nameserver\\clients", true,
                                                   ".", "zs\\nameserver\\clients"},
                                         TPathCase{"\\\\*\\mailslot\\box", true, "*", "box"},
                                         TPathCase{"\\\\PC-12\\MailSlot\\box", true, "PC-12", "box",
                                                   "\\\\PC-12\\mailslot\\box"},
                                         TPathCase{"\\\\.\\pipe\\box", false, "", ""},
                                         TPathCase{"\\\\\\mailslot\\box", false, "", ""},
                                         TPathCase{"\\\\.\\mailslot\\", false, "", ""},
                                         TPathCase{"mailslot\\box", false, "", ""}));

struct TEndpointCase {
  std::string host;
  std::uint32_t address;
  bool broadcast;
};

class MailslotEndpointTest : public testing::TestWithParam<TEndpointCase> {};

TEST_P(MailslotEndpointTest, HostsResolveInsideTheMachine) {
  TMailslotTestPorts ports(2);
  const TEndpointCase& c = GetParam();
  TMailslotEndpoint endpoint = ResolveMailslotPath(MailslotPathText(c.host, kServers));
  EXPECT_EQ(FormatIPv4(endpoint.address), FormatIPv4(c.address));
  EXPECT_EQ(endpoint.port, 3438 + ports.Offset());
  EXPECT_EQ(endpoint.broadcast, c.broadcast);
}

INSTANTIATE_TEST_SUITE_P(Hosts, MailslotEndpointTest,
                         testing::Values(TEndpointCase{".", 0x7F000001, false},
                                         TEndpointCase{"*", kLoopbackBroadcast, true},
                                         TEndpointCase{"localhost", 0x7F000001, false},
                                         TEndpointCase{"127.3.0.9", 0x7F030009, false}));

// The error text carries both the host name and the number 11001.
TEST(MailslotEndpoint, AnUnknownHostIsAnError) {
  TMailslotTestPorts ports(3);
  try {
    ResolveMailslotPath(MailslotPathText("NO-SUCH-HOST", kClients));
    FAIL() << "an unknown host resolved";
  } catch (const EMailslotError& error) {
    EXPECT_NE(error.Message().find("NO-SUCH-HOST"), std::string::npos) << error.Message();
    EXPECT_NE(error.Message().find("11001"), std::string::npos) << error.Message();
  }
}

// A second server on the same name fails at bind time, and its message carries the system text and
// the exact port. A name without a fixed port is refused before any bind.
TEST(MailslotServer, CreatingAMailslotThatExistsFailsWithTheSystemMessage) {
  TMailslotTestPorts ports(4);
  TMailslotServer first;
  first.SetMailslotName(kClients);
  TMailslotServer second;
  try {
    second.SetMailslotName(kClients);
    FAIL() << "two servers hold one mailslot";
  } catch (const EMailslotServerError& error) {
    EXPECT_NE(error.Message().find("Address already in use"), std::string::npos) << error.Message();
    EXPECT_NE(error.Message().find(std::to_string(3437 + ports.Offset())), std::string::npos)
        << error.Message();
  }
  EXPECT_FALSE(second.Active());
  TMailslotServer unnamed;
  EXPECT_THROW(unnamed.SetMailslotName("mailbox"), EMailslotServerError);
}

// The embedded zero bytes must survive. The empty datagram is queued as its own message, so
// NextSize gives 0 for it, and nullopt only once the queue is empty.
TEST(MailslotServer, DeliversEachDatagramWholeAndInOrder) {
  TMailslotTestPorts ports(5);
  TMailslotServer server;
  server.SetMailslotName(kClients);
  const std::string withZeros("PC\0\0-12\0", 8);
  EXPECT_EQ(Send(withZeros), 8u);
  EXPECT_EQ(Send(""), 0u);
  ASSERT_TRUE(server.WaitForMessage(kArrival));
  std::string bytes(16, 'x');
  ASSERT_EQ(server.NextSize(), 8u);
  EXPECT_EQ(server.Read(bytes.data(), bytes.size()), 8u);
  EXPECT_EQ(bytes.substr(0, 8), withZeros);
  ASSERT_TRUE(server.WaitForMessage(kArrival));
  EXPECT_EQ(server.MessageCount(), 1u);
  EXPECT_EQ(server.NextSize(), 0u);
  EXPECT_EQ(server.Read(bytes.data(), bytes.size()), 0u);
  EXPECT_EQ(server.MessageCount(), 0u);
  EXPECT_EQ(server.NextSize(), std::nullopt);
}

// The last byte is made distinct so a truncated read would show. One byte more than the largest
// size is refused by the sending client, so only one datagram is queued.
TEST(MailslotServer, ReadsTheLargestDatagramAndRefusesALargerOne) {
  TMailslotTestPorts ports(6);
  TMailslotServer server;
  server.SetMailslotName(kClients);
  std::string largest(kLargestMailslotMessage, 'a');
  largest.back() = 'z';
  EXPECT_EQ(Send(largest), kLargestMailslotMessage);
  try {
    Send(largest + "!");
    FAIL() << "a datagram beyond 65507 bytes was sent";
  } catch (const EMailslotClientError& error) {
    EXPECT_NE(error.Message().find("Message too long"), std::string::npos) << error.Message();
  }
  ASSERT_TRUE(server.WaitForMessage(kArrival));
  EXPECT_EQ(ReadAll(server), std::vector<std::string>{largest});
}

// A buffer too small for the next datagram makes Read throw, and the datagram stays at the head of
// the queue with its full size of 12.
TEST(MailslotServer, KeepsADatagramThatDoesNotFitTheBuffer) {
  TMailslotTestPorts ports(7);
  TMailslotServer server;
  server.SetMailslotName(kClients);
  Send("twelve bytes");
  ASSERT_TRUE(server.WaitForMessage(kArrival));
  char small[4];
  EXPECT_THROW(server.Read(small, sizeof small), EMailslotServerError);
  EXPECT_EQ(server.NextSize(), 12u);
}

// The maximum is set before the name, so it applies from the first datagram. The 9-byte datagram
// is dropped and the 4-byte one is delivered.
TEST(MailslotServer, DropsDatagramsLargerThanItsMaximum) {
  TMailslotTestPorts ports(8);
  TMailslotServer server;
  server.SetMaxMessageSize(5);
  server.SetMailslotName(kClients);
  Send("too large");
  Send("fits");
  ASSERT_TRUE(server.WaitForMessage(kArrival));
  EXPECT_EQ(ReadAll(server), std::vector<std::string>{"fits"});
}

// Read throws both without a mailslot and, with a timeout of 0, on an empty mailslot instead of
// blocking.
TEST(MailslotServer, ReadingAnEmptyMailslotTimesOut) {
  TMailslotTestPorts ports(9);
  TMailslotServer server;
  char byte;
  EXPECT_THROW(server.Read(&byte, 1), EMailslotServerError);  // no mailslot yet
  server.SetMailslotName(kClients);
  server.SetReadTimeOut(0);
  try {
    server.Read(&byte, 1);
    FAIL() << "a read of an empty mailslot returned";
  } catch (const EMailslotServerError& error) {
    EXPECT_NE(error.Message().find("No message arrived"), std::string::npos) << error.Message();
  }
}

TEST(MailslotServer, AFloodOfTheLargestDatagramsKeepsItsQueueBounded) {
  TMailslotTestPorts ports(10);
  TMailslotServer server;
  server.SetMailslotName(kClients);
  const std::string largest(kLargestMailslotMessage, 'f');
  // The queue may exceed its limit by at most one largest datagram, hence the + 1.
  constexpr std::size_t kMostQueued = kMailslotQueueLimit / kLargestMailslotMessage + 1;
  // 200 largest datagrams are sent in rounds of 10, and the bound is checked after every round. A
  // small datagram sent afterwards must still arrive, and last.
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 10; ++i) Send(largest);
    EXPECT_LE(server.MessageCount(), kMostQueued);
  }
  ASSERT_TRUE(server.WaitForMessage(kArrival));
  EXPECT_GT(ReadAll(server).size(), 0u);
  Send("after the flood");
  ASSERT_TRUE(server.WaitForMessage(kArrival));
  EXPECT_EQ(ReadAll(server).back(), "after the flood");
}

// Two broadcast readers and one local reader hold the same servers mailslot without an address
// conflict, and a broadcast reader's path uses the "*" host.
TEST(MailslotServer, EveryReaderOfTheDomainGetsEachBroadcast) {
  TMailslotTestPorts ports(11);
  TMailslotServer first, second, local;
  for (TMailslotServer* reader : {&first, &second}) {
    reader->SetReceiveBroadcasts(true);
    reader->SetMailslotName(kServers);
  }
  local.SetMailslotName(kServers);
  EXPECT_EQ(first.Path(), "\\\\*\\mailslot\\zs\\nameserver\\servers");
  // The receiver name is passed, but the domain datagram still reaches both broadcast readers
  // unchanged.
  Send(std::string("NAME\0", 5), rcPrimaryDomain, kServers, "ignored");
  for (TMailslotServer* reader : {&first, &second}) {
    ASSERT_TRUE(reader->WaitForMessage(kArrival));
    EXPECT_EQ(ReadAll(*reader), std::vector<std::string>{std::string("NAME\0", 5)});
  }
  Send("to this computer", rcDomainOrComputer, kServers, "localhost");
  ASSERT_TRUE(local.WaitForMessage(kArrival));
  // Each reader got its own datagram and nothing else: the broadcast did not reach 127.0.0.1.
  EXPECT_EQ(ReadAll(local), std::vector<std::string>{"to this computer"});
  // The datagram addressed to localhost went only to the local reader.
  EXPECT_EQ(first.MessageCount(), 0u);
}

// A default client targets "mailbox" on ".", which has no fixed port, so Write throws with the
// name in its message.
TEST(MailslotClient, WritingToAnUnknownMailslotFails) {
  TMailslotTestPorts ports(12);
  TMailslotClient client;
  EXPECT_EQ(client.Path(), "\\\\.\\mailslot\\mailbox");
  try {
    client.Write("x", 1);
    FAIL() << "a mailslot without a port was written to";
  } catch (const EMailslotClientError& error) {
    EXPECT_NE(error.Message().find("mailbox"), std::string::npos) << error.Message();
  }
}

}  // namespace
}  // namespace quenlar
