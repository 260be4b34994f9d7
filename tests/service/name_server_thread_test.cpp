// The daemon's name server thread, and quenlar-net nameserver-query asking it, with real
// datagrams on 127.0.0.0/8.
#include "service/name_server_thread.h"

#include <gtest/gtest.h>

#include <string>

#include "config/this_computer_name.h"
#include "mailslot_test_ports.h"
#include "platform/mailslot/mailslot_client.h"
#include "platform/mailslot/mailslot_ports.h"
#include "run_program.h"
#include "util/clock_for_tests.h"
#include "util/display_text.h"

namespace quenlar {
namespace {

constexpr int kArrival = 5000;  // bounds a wait for a datagram that is on its way

// Binds the servers mailslot with broadcasts enabled, as a console waiting for replies would, so
// it must be called after TMailslotTestPorts has set the test's ports.
TMailslotServer RepliesReader() {
  TMailslotServer replies;
  replies.SetReceiveBroadcasts(true);
  replies.SetMailslotName(std::string(kNameServerServersMailslot));
  return replies;
}

// Each call sends one datagram from a new client to the clients mailslot that the thread's server
// reads.
void Request(const std::string& text) {
  TMailslotClient client;
  client.SetMailslotName(std::string(kNameServerClientsMailslot));
  client.Write(text.data(), text.size());
}

// Waits up to kArrival milliseconds for one reply and keeps exactly the byte count Read returns,
// so the reply's trailing NUL stays in the string.
std::string NextReply(TMailslotServer& replies) {
  std::string buffer(kLargestMailslotMessage, '\0');
  replies.SetReadTimeOut(kArrival);
  return std::string(buffer.data(), replies.Read(buffer.data(), buffer.size()));
}

TEST(NameServerThread, AnswersARequest) {
  TMailslotTestPorts ports(30);
  TMailslotServer replies = RepliesReader();
  TPSNSThread thread;
  ASSERT_TRUE(thread.Start()) << thread.StartError();
  EXPECT_TRUE(thread.Running());
  Request(std::string("PC-12\0", 6));
  // Whatever name the request carries, the reply is this computer's name followed by one NUL.
  EXPECT_EQ(NextReply(replies), ThisComputerName() + std::string(1, '\0'));
  // Terminate only asks the thread to stop; Running turns false once Join has waited for it.
  thread.Terminate();
  thread.Join();
  EXPECT_FALSE(thread.Running());
}

TEST(NameServerThread, EndsAtOnceOnTerminate) {
  TMailslotTestPorts ports(31);
  TTestClockScope clock;
  TPSNSThread thread;
  ASSERT_TRUE(thread.Start()) << thread.StartError();
  thread.Terminate();
  thread.Join();
  EXPECT_FALSE(thread.Running());
  EXPECT_TRUE(thread.Terminated());
  // Its 200 ms wait ended with Terminate: the virtual time never had to reach its end.
  EXPECT_LT(clock.Elapsed(), std::chrono::milliseconds(200));
}

// The holder binds the clients mailslot first, so Start returns false instead of throwing, and
// StartError carries the system's text.
TEST(NameServerThread, WithoutItsMailslotTheServiceGoesOnWithoutIt) {
  TMailslotTestPorts ports(32);
  TMailslotServer holder;
  holder.SetMailslotName(std::string(kNameServerClientsMailslot));
  TPSNSThread thread;
  EXPECT_FALSE(thread.Start());
  EXPECT_FALSE(thread.Running());
  EXPECT_NE(thread.StartError().find("Address already in use"), std::string::npos)
      << thread.StartError();
  thread.Join();  // nothing to wait for
}

// Two hundred datagrams of the largest size are sent before any reply is read, then one more
// request checks that the thread still answers.
TEST(NameServerThread, AFloodOfTheLargestDatagramsDoesNotStopIt) {
  TMailslotTestPorts ports(33);
  TPSNSThread thread;
  ASSERT_TRUE(thread.Start()) << thread.StartError();
  const std::string largest(kLargestMailslotMessage, 'f');
  for (int i = 0; i < 200; ++i) Request(largest);
  // Opened only after the flood, so most of the flood's replies are never read; every reply is the
  // same computer name, so whichever one arrives first satisfies the check.
  TMailslotServer replies = RepliesReader();
  Request("after the flood");
  EXPECT_EQ(NextReply(replies), ThisComputerName() + std::string(1, '\0'));
  EXPECT_TRUE(thread.Running());
}

TEST(NameServerQuery, PrintsTheNameOfTheServerThatAnswers) {
  TMailslotTestPorts ports(34);
  TPSNSThread thread;
  ASSERT_TRUE(thread.Start()) << thread.StartError();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"nameserver-query"},
        std::vector<std::string>{"nameserver-query", "localhost"}}) {
    // Runs the real program on this test's ports and loopback broadcast, once without a host and
    // once naming localhost.
    TProgramRun run = RunProgram("quenlar-net", args, ports.Environment());
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // Expected output is the computer name passed through EscapeControlChars, then one newline.
    EXPECT_EQ(run.output, EscapeControlChars(ThisComputerName()) + "\n") << run.errors;
  }
}

TEST(NameServerQuery, FailsWhenNoServerAnswers) {
  TMailslotTestPorts ports(35);
  // No thread was started on these ports, so nothing answers: the program exits 1, prints nothing
  // to standard output, and names the clients mailslot path in its error.
  TProgramRun run = RunProgram("quenlar-net", {"nameserver-query"}, ports.Environment());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_NE(run.errors.find("error: no name server answered at "
                            "\\\\.\\mailslot\\zs\\nameserver\\clients"),
            std::string::npos)
      << run.errors;
}

// A host the program cannot reach makes it exit 1 with an error naming both EMailslotClientError
// and the host.
TEST(NameServerQuery, ReportsAMailslotItCannotReach) {
  TMailslotTestPorts ports(36);
  TProgramRun run =
      RunProgram("quenlar-net", {"nameserver-query", "NO-SUCH-HOST"}, ports.Environment());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("EMailslotClientError"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("NO-SUCH-HOST"), std::string::npos) << run.errors;
}

}  // namespace
}  // namespace quenlar
