// The NetBIOS name tables of lab hosts, as "nbtstat -a NAME" prints them, and the user the
// collection reads from them: the last line holding "<03>", its first 15 characters trimmed,
// nothing when that is the computer's own name.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "lab/lab_name_table_backend.h"
#include "lab_fixture.h"
#include "nbtstat_heading.h"
#include "platform/network/name_table.h"
#include "platform/routing/computer_route.h"
#include "scoped_lab.h"
#include "util/clock_for_tests.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// The fixture's PC1 (controller of DEMO, a server) and offline PC2, and:
//   PC1   DEMO  127.1.0.2  jdoe logged on, MAC 00:1A:2B:3C:4D:5E
//   PC3   DEMO  127.1.0.4  a workstation (no server bit), nobody logged on, no MAC
//   WS1   WORK  127.2.0.2  a server of a workgroup; a user whose name is longer than 15
//   SLOW  DEMO  127.1.0.6  answers after 30 s
//   GONE  DEMO  127.1.0.7  offline, would answer after 20 s
class TNameTableLab {
 public:
  TNameTableLab() {
    fixture_.Write("hosts/PC1.ini", std::string(kFixtureHost1) +
                                        "\n[User]\nname = jdoe\ndomain = DEMO\n"
                                        "logon_server = PC1\n");
    fixture_.Write("hosts/PC3.ini",
                   "[Host]\nname = PC3\ndomain = DEMO\naddress = 127.1.0.4\n\n"
                   "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 1\n"
                   "type = 0x1001\n");
    fixture_.Write(
        "hosts/WS1.ini",
        "[Host]\nname = ws1\ndomain = work\naddress = 127.2.0.2\nmac = 02:00:00:00:0A:0B\n"
        "\n[Server]\nplatform_id = 500\nversion_major = 6\nversion_minor = 1\n"
        "type = 0x1003\n\n[User]\nname = Alexandra.Montgomery\ndomain = WS1\n");
    fixture_.Write("hosts/SLOW.ini",
                   "[Host]\nname = SLOW\ndomain = DEMO\naddress = 127.1.0.6\n\n"
                   "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 1\n"
                   "type = 0x1001\n\n[Faults]\ndelay_ms = 30000\n");
    fixture_.Write("hosts/GONE.ini",
                   "[Host]\nname = GONE\ndomain = DEMO\naddress = 127.1.0.7\nonline = no\n\n"
                   "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 1\n"
                   "type = 0x1001\n\n[Faults]\ndelay_ms = 20000\n");
    fixture_.Write("domains/WORK.ini", "[Domain]\nname = WORK\nkind = workgroup\n");
    lab_ = std::make_unique<TScopedLab>(fixture_.Dir());
  }

  const std::shared_ptr<TLabNetwork>& Network() const { return lab_->Network(); }

 private:
  TLabFixture fixture_;
  std::unique_ptr<TScopedLab> lab_;
};

// The user as the collection's step for Windows 9x hosts reads it from nbtstat's output.
std::string UserFromNameTable(const std::string& text, const std::string& computer) {
  std::string last;
  for (const std::string& line : SplitLines(text)) {
    if (line.find("<03>") != std::string::npos) last = line;
  }
  std::string user = Trim(std::string_view(last).substr(0, 15));
  return SameText(user, computer) ? "" : user;
}

TEST(LabNameTable, OnlineHostsAnswerTheNamesWindowsRegistersForThem) {
  TNameTableLab lab;
  struct TCase {
    const char* host;
    std::string table;
    const char* user;
  };
  const TCase cases[] = {
      {"PC1",
       test::NbtstatHeading("127.1.0.2") + "PC1            <00>  UNIQUE      Registered\n"
                                           "DEMO           <00>  GROUP       Registered\n"
                                           "PC1            <20>  UNIQUE      Registered\n"
                                           "PC1            <03>  UNIQUE      Registered\n"
                                           "JDOE           <03>  UNIQUE      Registered\n"
                                           "DEMO           <1E>  GROUP       Registered\n"
                                           "\n"
                                           "MAC Address = 00-1A-2B-3C-4D-5E\n",
       "JDOE"},
      {"\\\\pc3",
       test::NbtstatHeading("127.1.0.4") + "PC3            <00>  UNIQUE      Registered\n"
                                           "DEMO           <00>  GROUP       Registered\n"
                                           "PC3            <03>  UNIQUE      Registered\n"
                                           "DEMO           <1E>  GROUP       Registered\n"
                                           "\n"
                                           "MAC Address = 00-00-00-00-00-00\n",
       ""},
      {"WS1",
       test::NbtstatHeading("127.2.0.2") + "WS1            <00>  UNIQUE      Registered\n"
                                           "WORK           <00>  GROUP       Registered\n"
                                           "WS1            <20>  UNIQUE      Registered\n"
                                           "WS1            <03>  UNIQUE      Registered\n"
                                           "ALEXANDRA.MONTG<03>  UNIQUE      Registered\n"
                                           "WORK           <1E>  GROUP       Registered\n"
                                           "\n"
                                           "MAC Address = 02-00-00-00-0A-0B\n",
       "ALEXANDRA.MONTG"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.host);
    std::string text = "left over";
    ASSERT_EQ(QueryNameTable(c.host, text), 0);
    EXPECT_EQ(text, c.table);
    EXPECT_EQ(UserFromNameTable(text, BareComputerName(c.host)), c.user);
  }
}

TEST(LabNameTable, AHostsAddressAnswersAsItsName) {
  TNameTableLab lab;
  std::string byName, byAddress;
  ASSERT_EQ(QueryNameTable("PC1", byName), 0);
  ASSERT_EQ(QueryNameTable("\\\\127.1.0.2", byAddress), 0);
  EXPECT_EQ(byAddress, byName);
}

TEST(LabNameTable, AnOfflineHostIsNotFound) {
  TNameTableLab lab;
  for (const char* host : {"PC2", "\\\\PC2", "127.1.0.3"}) {
    SCOPED_TRACE(host);
    std::string text = "left over";
    EXPECT_EQ(QueryNameTable(host, text), 53);
    EXPECT_EQ(text, "");
  }
}

// The network behind the lab: records the names that reach it and answers as an empty network.
class TNetworkNameTable : public TNameTableBackend {
 public:
  int NameTable(const std::string& host, std::string& text) override {
    Asked.push_back(host);
    text.clear();
    return 53;
  }
  std::vector<std::string> Asked;
};

TEST(LabNameTable, NamesTheLabDoesNotKnowGoToTheNetwork) {
  TNameTableLab lab;
  auto network = std::make_shared<TNetworkNameTable>();
  auto tables = LabNameTableBackend(lab.Network(), network);
  std::string text;
  EXPECT_EQ(tables->NameTable("PC9", text), 53);
  EXPECT_EQ(tables->NameTable("127.1.0.9", text), 53);
  EXPECT_EQ(tables->NameTable("PC1", text), 0);
  EXPECT_EQ(tables->NameTable("PC2", text), 53);  // offline: the lab's own answer
  EXPECT_EQ(network->Asked, (std::vector<std::string>{"PC9", "127.1.0.9"}));
}

TEST(LabNameTable, EachCallWaitsTheHostsDelayOnce) {
  TNameTableLab lab;
  struct TCase {
    const char* host;
    int error;
    std::chrono::milliseconds delay;
  };
  const TCase cases[] = {
      {"SLOW", 0, std::chrono::milliseconds(30000)},
      {"GONE", 53, std::chrono::milliseconds(20000)},
      {"PC1", 0, std::chrono::milliseconds(0)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.host);
    TTestClockScope clock;
    std::string text;
    EXPECT_EQ(QueryNameTable(c.host, text), c.error);
    EXPECT_EQ(clock.Elapsed(), c.delay);
  }
}

}  // namespace
}  // namespace quenlar
