// The lab's directory servers: quenlar-labdir's start, status and stop on a small lab, the
// directory each domain gets from its description, serverless paths that reach it through the
// lab, and pid files that name another program.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "../lab/lab_fixture.h"
#include "../lab/scoped_lab.h"
#include "discovery/directory_query.h"
#include "lab/lab_directory_ldif.h"
#include "lab/lab_loader.h"
#include "lab/lab_run_folder.h"
#include "labdir/lab_directory.h"
#include "labdir/slapd_server.h"
#include "platform/directory/ldap_search.h"
#include "test_processes.h"
#include "test_slapd.h"

namespace quenlar {
namespace {

// Builds the smallest host file the directory tests need, varying only the server type and the
// chassis. The tests expect PC1 (type 0x0001900B) under Domain Controllers, SRV1 (0x9003) under
// Servers, and LT1 (chassis 10) under Laptops within Workstations.
std::string Host(const std::string& name, const std::string& address, const char* type,
                 bool online = true, const char* chassis = "3") {
  return "[Host]\nname = " + name + "\ndomain = DEMO\naddress = " + address +
         "\nonline = " + (online ? "yes" : "no") +
         "\n\n[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 2\ntype = " + type +
         "\n\n[Hardware]\nchassis = " + chassis + "\n";
}

// DEMO (demo.lab): controller PC1, offline workstation PC2, laptop LT1, server SRV1; accounts
// whose full names need escaping, and two that share one.
class TDirectoryLab {
 public:
  // WORK is a workgroup with no controller, so only DEMO should get a directory server. The two
  // accounts named "Doe, John" collide, and the tests expect the second one under its account name
  // in parentheses.
  TDirectoryLab() {
    fixture_.Write("domains/DEMO.ini",
                   "[Domain]\nname = DEMO\ndns_name = demo.lab\ncontroller = PC1\n\n"
                   "[Group.Domain Users]\n\n[Group.Sales]\n\n"
                   "[Account.jdoe]\nfull_name = Doe, John\ngroups = Domain Users, Sales\n\n"
                   "[Account.jmuller]\nfull_name = Jürgen Müller\ngroups = Domain Users\n\n"
                   "[Account.jdoe2]\nfull_name = Doe, John\ngroups = Domain Users\n");
    fixture_.Write("hosts/PC1.ini", Host("PC1", "127.77.0.2", "0x0001900B"));
    fixture_.Write("hosts/PC2.ini", Host("PC2", "127.77.0.3", "0x1003", false));
    fixture_.Write("hosts/LT1.ini", Host("LT1", "127.77.0.4", "0x1003", true, "10"));
    fixture_.Write("hosts/SRV1.ini", Host("SRV1", "127.77.0.5", "0x9003"));
    fixture_.Write("domains/WORK.ini", "[Domain]\nname = WORK\nkind = workgroup\n");
  }
  // Stops any server a test left running, so no slapd outlives the lab folder. Errors are
  // swallowed because a destructor must not throw.
  ~TDirectoryLab() {
    try {
      StopLabDirectory(Dir());
    } catch (const std::exception&) {
    }
  }
  const std::filesystem::path& Dir() const { return fixture_.Dir(); }
  void Write(const std::string& relative, const std::string& text) const {
    fixture_.Write(relative, text);
  }

 private:
  TLabFixture fixture_;
};

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Lists computer names under a directory path, sorted so expectations do not depend on the order
// the server returns them in.
std::vector<std::string> Computers(const std::string& path) {
  TStringList names;
  DirectoryQueryComputers(path, names);
  return Sorted(names.ToVector());
}

// Returns the directory error's text, or "no error" when the query succeeds, so a failure can be
// compared as a plain string.
std::string QueryError(const std::string& path) {
  try {
    Computers(path);
  } catch (const EDirectoryError& error) {
    return error.what();
  }
  return "no error";
}

TEST(LabDirectoryTest, ServerlessPathsOfALabDomainReachItsRunningDirectory) {
  TDirectoryLab lab;
  // The lab route must be in scope for the serverless LDAP paths below to reach the lab's server.
  TScopedLab route(lab.Dir());

  std::vector<TLabDirectoryServer> started = StartLabDirectory(lab.Dir());
  ASSERT_EQ(started.size(), 1u);  // the workgroup has no directory
  EXPECT_EQ(started[0].domain, "DEMO");
  EXPECT_EQ(started[0].suffix, "DC=demo,DC=lab");
  EXPECT_EQ(started[0].note, "started");
  EXPECT_TRUE(started[0].uri.starts_with("ldap://127.77.0.2:")) << started[0].uri;
  // The recorded URI is found whatever the case of the domain name given.
  EXPECT_EQ(ReadLabDirectoryUri(lab.Dir(), "demo"), started[0].uri);
  // While a URI is recorded, locating the domain's DNS name gives that server rather than the
  // controller's default port.
  EXPECT_EQ(LocateDirectoryServer("DEMO.LAB"), started[0].uri);

  EXPECT_EQ(Computers("LDAP://DC=demo,DC=lab"),
            (std::vector<std::string>{"LT1", "PC1", "PC2", "SRV1"}));
  EXPECT_EQ(Computers("LDAP://OU=Domain Controllers,DC=demo,DC=lab"),
            (std::vector<std::string>{"PC1"}));
  EXPECT_EQ(Computers("LDAP://OU=Servers,DC=demo,DC=lab"), (std::vector<std::string>{"SRV1"}));
  EXPECT_EQ(Computers("LDAP://OU=Workstations,DC=demo,DC=lab"),
            (std::vector<std::string>{"LT1", "PC2"}));
  EXPECT_EQ(Computers("LDAP://OU=Laptops,OU=Workstations,DC=demo,DC=lab"),
            (std::vector<std::string>{"LT1"}));
  // The staff unit holds only accounts, so it lists no computers.
  EXPECT_EQ(Computers("LDAP://OU=Staff,DC=demo,DC=lab"), (std::vector<std::string>{}));

  // The staff unit holds the accounts, their names escaped in DNs and encoded where not ASCII.
  TLdapQuery people;
  people.path = "LDAP://OU=Staff,DC=demo,DC=lab";
  people.filter = "(objectCategory=person)";
  std::vector<std::string> names;
  // LdapSearch reports success as 0 and hands each matching name to the callback.
  ASSERT_EQ(LdapSearch(people, [&](std::string_view name) { names.emplace_back(name); }), 0u);
  EXPECT_EQ(Sorted(names),
            (std::vector<std::string>{"Doe, John", "Doe, John (jdoe2)", "Jürgen Müller"}));

  // A second start finds the recorded server alive and reports it, keeping its pid instead of
  // launching another.
  std::vector<TLabDirectoryServer> again = StartLabDirectory(lab.Dir());
  EXPECT_EQ(again[0].note, "already running");
  EXPECT_EQ(again[0].pid, started[0].pid);
  EXPECT_EQ(LabDirectoryStatus(lab.Dir())[0].note, "running");

  std::vector<TLabDirectoryServer> stopped = StopLabDirectory(lab.Dir());
  EXPECT_EQ(stopped[0].note, "stopped");
  EXPECT_EQ(LabDirectoryStatus(lab.Dir())[0].note, "not running");
  // Stopping clears the recorded URI, which is what makes the lookup below fall back.
  EXPECT_EQ(ReadLabDirectoryUri(lab.Dir(), "DEMO"), "");
  // Without a record the path goes to the controller's port 389, where nothing listens now.
  EXPECT_EQ(LocateDirectoryServer("demo.lab"), "ldap://127.77.0.2:389");
  EXPECT_EQ(QueryError("LDAP://DC=demo,DC=lab"), "8007203A: The server is not operational.");
  // Stopping twice is allowed and simply reports the state found.
  EXPECT_EQ(StopLabDirectory(lab.Dir())[0].note, "not running");
}

// A domains/<NAME>.ldif file is loaded into the directory. Here it is the generated text plus one
// extra computer, which must show up in the listing.
TEST(LabDirectoryTest, TheLabsOwnLdifIsLoadedAndAFaultyOneIsRefused) {
  TDirectoryLab lab;
  TScopedLab route(lab.Dir());
  TLab model = LoadLab(lab.Dir());
  std::string ldif = LabDomainLdif(model, *model.FindDomain("DEMO"));
  lab.Write(
      "domains/DEMO.ldif",
      ldif +
          "\ndn: CN=EXTRA,DC=demo,DC=lab\nobjectClass: top\n"
          "objectClass: user\nobjectClass: computer\n"
          "objectClass: labDirectoryEntry\ncn: EXTRA\nname: EXTRA\nobjectCategory: computer\n");
  StartLabDirectory(lab.Dir());
  EXPECT_EQ(Computers("LDAP://DC=demo,DC=lab"),
            (std::vector<std::string>{"EXTRA", "LT1", "PC1", "PC2", "SRV1"}));
  StopLabDirectory(lab.Dir());

  // An entry outside the domain's suffix makes slapadd fail, and the start must surface that as an
  // ESlapdError.
  lab.Write("domains/DEMO.ldif", "dn: CN=broken,DC=elsewhere\nobjectClass: nothing\n");
  try {
    StartLabDirectory(lab.Dir());
    FAIL() << "slapadd accepted an entry outside the suffix";
  } catch (const ESlapdError& error) {
    EXPECT_NE(std::string(error.what()).find("slapadd refused"), std::string::npos) << error.what();
  }
}

// A pid file holding a living process that is not slapd must not be taken for the server. The
// process is neither reported as running nor killed, and a start then launches a real server with
// a different pid.
TEST(LabDirectoryTest, APidFileNamingAnotherProgramIsNoServer) {
  TDirectoryLab lab;
  test::TLiveChild other;
  ASSERT_GT(other.Pid(), 0);
  std::filesystem::path folder = LabDirectoryServerFolder(lab.Dir(), "DEMO");
  std::filesystem::create_directories(folder);
  lab.Write("run/directory/DEMO/slapd.pid", std::to_string(other.Pid()) + "\n");
  EXPECT_EQ(RunningSlapd(folder), -1);
  EXPECT_FALSE(StopSlapd(folder));
  // Signal 0 only checks that the process still exists.
  EXPECT_EQ(::kill(other.Pid(), 0), 0) << "the other program must live on";
  std::vector<TLabDirectoryServer> started = StartLabDirectory(lab.Dir());
  EXPECT_EQ(started[0].note, "started");
  EXPECT_NE(started[0].pid, other.Pid());
}

// No route is set up because nothing should start. The domain still gets one entry that explains
// why, with pid -1.
TEST(LabDirectoryTest, AnOfflineControllerGetsNoServer) {
  TDirectoryLab lab;
  lab.Write("hosts/PC1.ini", Host("PC1", "127.77.0.2", "0x0001900B", false));
  std::vector<TLabDirectoryServer> started = StartLabDirectory(lab.Dir());
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].note, "the controller PC1 is offline");
  EXPECT_EQ(started[0].pid, -1);
}

TEST(SlapdServerTest, APortAnotherServerHoldsIsReportedAsNotStarted) {
  const std::string suffix = "DC=test,DC=lab";
  const std::string ldif = "dn: DC=test,DC=lab\nobjectClass: top\nobjectClass: domain\ndc: test\n";
  test::TTestSlapd first(suffix, ldif);
  // The second server gets the first one's port: the first answers searches of the same suffix
  // there, but the second cannot bind it and must be reported as not started.
  TTempDir temp;
  TSlapdSettings second;
  second.folder = temp.Path() / "second";
  second.suffix = suffix;
  second.port = first.Port();
  std::filesystem::path file = temp.Path() / "entries.ldif";
  std::ofstream(file) << ldif;
  LoadSlapdDatabase(second, file);
  try {
    StartSlapd(second);
    FAIL() << "the first server's answer was taken for the second's";
  } catch (const ESlapdError& error) {
    EXPECT_NE(std::string(error.what()).find("slapd did not start"), std::string::npos)
        << error.what();
  }
  // The failed start must leave no running server recorded in its folder, and the first server
  // must still be alive.
  EXPECT_EQ(RunningSlapd(second.folder), -1);
  EXPECT_EQ(::kill(first.Pid(), 0), 0);
}

}  // namespace
}  // namespace quenlar
