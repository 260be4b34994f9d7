// quenlar-net run as a program against the demo lab: every command goes through the routing to
// the lab's backends, so these runs check the whole chain from a computer name to its answer.
#include <gtest/gtest.h>

#include <fstream>

#include "run_program.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

// One machine root folder serves every run in the test program: the static is made on the first
// call and stays until the program exits. The demo lab and the "lab" name lookup give every
// command the same simulated network.
TProgramRun RunNet(const std::vector<std::string>& args) {
  static const TTempDir machineRoot;
  return RunProgram("quenlar-net", args,
                    {{"QUENLAR_LAB_DIR", QUENLAR_DEMO_LAB_DIR},
                     {"QUENLAR_MACHINE_ROOT", machineRoot.Path().string()},
                     {"QUENLAR_NAME_LOOKUP", "lab"}});
}

// Expected exit code plus parts of the two output streams. An empty part always matches, because
// find("") returns 0, so it puts no demand on that stream.
struct TNetCase {
  std::vector<std::string> args;
  int exitCode;
  std::string output;  // a part the output must hold
  std::string errors;  // a part standard error must hold
};

class NetToolTest : public testing::TestWithParam<TNetCase> {};

// Only the exit code has to match exactly. Output and errors just have to contain the case's
// parts, which leaves the rest of the text free to vary.
TEST_P(NetToolTest, AnswersAsTheLabDescribes) {
  const TNetCase& c = GetParam();
  TProgramRun run = RunNet(c.args);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
  EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
  EXPECT_NE(run.errors.find(c.errors), std::string::npos) << run.errors;
}

// Exit 2 with the usage text marks bad use, such as an unknown command or a missing argument. Exit
// 1 marks a failed lookup or call, reported with its error number and message. Exit 0 marks an
// answer; "\\\\BRA-WS0003" in source is the name with a leading double backslash, and it still
// resolves.
INSTANTIATE_TEST_SUITE_P(
    Commands, NetToolTest,
    testing::Values(
        TNetCase{{"resolve", "dem-dc01"}, 0, "127.1.0.2\n", ""},
        TNetCase{{"resolve", "\\\\BRA-WS0003"}, 0, "127.2.0.5\n", ""},
        TNetCase{{"resolve", "NO-SUCH-HOST"}, 1, "", "error 11001: WSAHOST_NOT_FOUND"},
        TNetCase{{"server-info", "DEM-DC01"},
                 0,
                 "DEM-DC01\t500\t5.2\t0x0005902B\tDomain controller",
                 ""},
        TNetCase{{"server-info", "BRA-WS0003"}, 1, "", "error 53: The network path was not found."},
        TNetCase{{"server-info", "NO-SUCH-HOST"}, 1, "", "error 53:"},
        TNetCase{{"browse", "demo"}, 0, "DEM-DC01\t500\t5.2", ""},
        TNetCase{{"browse", "NOWHERE"}, 1, "", "error 6118:"},
        TNetCase{{"winnt", "NOWHERE"},
                 1,
                 "",
                 "error 8007054B: The specified domain either does not exist or could not be "
                 "contacted.\n"},
        TNetCase{{"winnt"}, 2, "", "usage: quenlar-net"},
        TNetCase{{"disks", "DEM-DC01"}, 0, "C:\n", ""},
        TNetCase{{"nbtstat", "BRA-WS0001"},
                 0,
                 "BRA-WS0001     <03>  UNIQUE      Registered\n"
                 "OBAUER         <03>  UNIQUE      Registered\n"
                 "BRANCH         <1E>  GROUP       Registered\n"
                 "\n"
                 "MAC Address = 00-11-43-CC-62-33\n",
                 ""},
        TNetCase{{"service", "NO-SUCH-HOST", "Spooler"},
                 1,
                 "",
                 "error 1722: The RPC server is unavailable."},
        TNetCase{{"service", "DEM-DC01", "NoSuchService"}, 1, "", "error 1060:"},
        TNetCase{{"wql", "DEM-DC01", "SELECT Caption FROM Win32_OperatingSystem"},
                 0,
                 "Caption = Microsoft",
                 ""},
        TNetCase{{"wql", "DEM-DC01", "SELECT FROM"}, 1, "", "error 80041017: "},
        TNetCase{{"wql", "DEM-DC01", "SELECT * FROM Win32_NoSuchClass"}, 1, "", "error 80041010: "},
        TNetCase{{"wql", "NO-SUCH-HOST", "SELECT * FROM Win32_Service"},
                 1,
                 "",
                 "error 800706BA: The RPC server is unavailable.\n"},
        TNetCase{{"ldap", "LDAP:/DC=demo,DC=lab"},
                 1,
                 "",
                 "error: 80005000: An invalid Active Directory pathname was passed\n"},
        TNetCase{{"ldap", "LDAP://127.0.0.1:1/DC=demo,DC=lab"},
                 1,
                 "",
                 "error: 8007203A: The server is not operational.\n"},
        TNetCase{{"discover", "BRANCH", "NOWHERE"},
                 0,
                 "[6] 5 computers in the BRANCH container.\n"
                 "[3] GetAllComputers[NOWHERE]  : ZWNetServerEnum : The list of servers for this "
                 "workgroup is not currently available\n"
                 "[6] Total computers found: 5\nBRA-DC01\n",
                 ""},
        TNetCase{{"discover", "--adsi", "BRANCH"}, 0, "[6] Total computers found: 6\n", ""},
        TNetCase{{"discover", "--adsi"}, 1, "", "no discovery source given"},
        TNetCase{{"collect", "DEM-DC01"}, 0, "ComputerName = DEM-DC01\nCPUAchitecture = 1\n", ""},
        TNetCase{{"collect", "DEM-DC01", "--software"}, 0, "\nSoftwareList:\n", ""},
        TNetCase{{"collect", "DEM-WS0001", "--user-only"},
                 0,
                 "[7] TCollectionManager.Connect : Use WMI = True\n",
                 ""},
        TNetCase{{"collect", "BRA-WS0003"},
                 1,
                 "Access Failed : 1722 \"The RPC server is unavailable.\"",
                 "error: BRA-WS0003 did not pass the access check\n"},
        TNetCase{{"collect", "."}, 0, "IsOnline = True\n", ""},
        TNetCase{{"bogus"}, 2, "", "usage: quenlar-net"},
        TNetCase{{"service", "DEM-DC01"}, 2, "", "usage: quenlar-net"}));

// The browse list holds the domain's online members only, sorted by name.
TEST(NetToolBrowseTest, ListsOnlineMembersSorted) {
  TProgramRun run = RunNet({"browse", "BRANCH"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.output.find("BRA-WS0003"), std::string::npos) << "offline hosts are not listed";
  // find gives each name's first position, so these offsets show the listing order: BRA-DC01, then
  // BRA-LT0001, then BRA-WS0001, which is sorted by name.
  std::size_t dc = run.output.find("BRA-DC01");
  std::size_t laptop = run.output.find("BRA-LT0001");
  std::size_t workstation = run.output.find("BRA-WS0001");
  ASSERT_NE(dc, std::string::npos);
  ASSERT_NE(laptop, std::string::npos);
  ASSERT_NE(workstation, std::string::npos);
  EXPECT_LT(dc, laptop);
  EXPECT_LT(laptop, workstation);
  EXPECT_EQ(run.output.find("DEM-"), std::string::npos) << "another domain's hosts";
}

// A domain's WinNT container lists every computer account, the offline BRA-WS0003 included.
TEST(NetToolWinNTTest, ListsEveryComputerOfTheDomain) {
  // The domain name is given in lower case, and the listing is compared exactly. It holds all six
  // BRANCH computers, the one the browse list leaves out included, and nothing goes to standard
  // error.
  TProgramRun run = RunNet({"winnt", "branch"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.output, "BRA-DC01\nBRA-LT0001\nBRA-WS0001\nBRA-WS0002\nBRA-WS0003\nBRA-WS0004\n");
  EXPECT_EQ(run.errors, "");
}

// An offline lab host times out without anything being sent; its name still resolves.
TEST(NetToolPingTest, OfflineHostTimesOut) {
  // The address is still printed from the lab's name data, with REQ_TIMED_OUT and exit 1 in place
  // of a reply.
  TProgramRun run = RunNet({"ping", "BRA-WS0003", "-w", "50"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "127.2.0.5: REQ_TIMED_OUT\n");
}

// An empty folder as the lab, with no lab.ini or subfolders, is enough to make any command fail
// with ELabError in its errors.
TEST(NetToolLabTest, AFaultyLabIsReportedOnce) {
  TTempDir lab;
  TProgramRun run =
      RunProgram("quenlar-net", {"resolve", "X"}, {{"QUENLAR_LAB_DIR", lab.Path().string()}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("ELabError"), std::string::npos) << run.errors;
}

// True when the text holds a byte that could drive a terminal: any byte below 0x20 except line
// feed, or DEL (0x7F). For example, "a\tb" is true because of the tab. Bytes of 0x80 and above, as
// in UTF-8, are not counted.
bool HasControlBytes(const std::string& text) {
  for (char c : text) {
    if (c != '\n' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)) return true;
  }
  return false;
}

// What the tool prints from the command line, a lab or another computer never drives the
// terminal: control characters come out as escapes.
TEST(NetToolEscapeTest, ANameWithControlCharactersIsEchoedEscaped) {
  // The name holds ESC and BEL. The error message repeats it with each one written as a \xNN
  // escape, and it is checked in full.
  TProgramRun run = RunNet({"resolve", "NO-\x1B[2JHOST\x07"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, "error 11001: WSAHOST_NOT_FOUND: NO-\\x1B[2JHOST\\x07\n");
}

// A lab that passes the basic layout checks: a lab.ini with a format line, empty domains, and one
// host file whose name holds ESC and BEL.
TEST(NetToolEscapeTest, AFaultyLabIsReportedEscaped) {
  TTempDir lab;
  std::filesystem::create_directories(lab.Path() / "domains");
  std::filesystem::create_directories(lab.Path() / "hosts");
  std::ofstream(lab.Path() / "lab.ini") << "[Lab]\nformat = 1\n";
  // The host file is empty, so loading the lab fails on it. The error names the file's path, which
  // carries the control characters.
  std::ofstream(lab.Path() / "hosts" / "PC\x1B]0;owned\x07.ini") << "";
  TProgramRun run =
      RunProgram("quenlar-net", {"resolve", "X"}, {{"QUENLAR_LAB_DIR", lab.Path().string()}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("/hosts/PC\\x1B]0;owned\\x07.ini"), std::string::npos) << run.errors;
  EXPECT_FALSE(HasControlBytes(run.errors)) << run.errors;
}

}  // namespace
}  // namespace quenlar
