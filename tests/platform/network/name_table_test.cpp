// The name table of computers outside the lab: Samba's nmblookup output rewritten as nbtstat
// prints it, and the backend that runs nmblookup. Samba is not installed where these tests run,
// so the conversion is checked on nmblookup's output as it prints it, and the runs on programs
// that are there.
#include "platform/network/name_table.h"
#include "nbtstat_heading.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/network/name_table_from_nmblookup.h"
#include "platform/network/name_table_nmblookup.h"
#include "platform/network/name_table_text.h"
#include "platform/routing/backend_table.h"
#include "scoped_context.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

// nmblookup -A of a Windows XP workstation with a user logged on.
const char* const kWorkstationReply =
    "Looking up status of 192.0.2.7\n"
    "\tWS0001          <00> -         B <ACTIVE> \n"
    "\tDEMO            <00> - <GROUP> B <ACTIVE> \n"
    "\tWS0001          <20> -         B <ACTIVE> \n"
    "\tWS0001          <03> -         B <ACTIVE> \n"
    "\tJDOE            <03> -         B <ACTIVE> \n"
    "\tDEMO            <1e> - <GROUP> B <ACTIVE> \n"
    "\n"
    "\tMAC Address = 00-0C-29-4F-8E-3A\n"
    "\n";

// The expected nbtstat form of kWorkstationReply. Each name is padded to 15 columns and directly
// followed by its suffix in upper-case hex, so <1e> becomes <1E>, then UNIQUE or GROUP and the
// state. The node type letter is dropped, and the MAC line follows one blank line.
const std::string kWorkstationTable = test::NbtstatHeading("192.0.2.7") +
                                      "WS0001         <00>  UNIQUE      Registered\n"
                                      "DEMO           <00>  GROUP       Registered\n"
                                      "WS0001         <20>  UNIQUE      Registered\n"
                                      "WS0001         <03>  UNIQUE      Registered\n"
                                      "JDOE           <03>  UNIQUE      Registered\n"
                                      "DEMO           <1E>  GROUP       Registered\n"
                                      "\n"
                                      "MAC Address = 00-0C-29-4F-8E-3A\n";

TEST(NbtstatFromNmblookupTest, RewritesEveryNameAsNbtstatPrintsIt) {
  // A reply and the table expected from it, or nullopt when the text holds no name table.
  struct TCase {
    const char* name;
    std::string reply;
    std::optional<std::string> table;
  };
  // The second case maps the states: CONFLICT becomes Conflict, DEREGISTERING becomes
  // Deregistered, and ACTIVE with PERMANENT becomes Registered, whatever the node type M, B or H.
  // A 15-character name meets its suffix with no blank. The third case shows that CR LF is read
  // and that a missing MAC line is printed as zeros.
  const TCase cases[] = {
      {"workstation with a user", kWorkstationReply, kWorkstationTable},
      {"master browser of a workgroup, odd names and states",
       "Looking up status of 10.1.2.3\n"
       "\tFILESERVER      <00> -         M <ACTIVE> \n"
       "\tWORKGROUP       <1d> -         B <ACTIVE> \n"
       "\t..__MSBROWSE__. <01> - <GROUP> B <ACTIVE> \n"
       "\tACCOUNTING PC   <00> -         B <CONFLICT> <ACTIVE> \n"
       "\tVERYLONGNAME123 <20> -         H <ACTIVE> <PERMANENT> \n"
       "\tOLDUSER         <03> -         B <DEREGISTERING> \n"
       "\n"
       "\tMAC Address = 00-00-00-00-00-00\n"
       "\n",
       test::NbtstatHeading("10.1.2.3") + "FILESERVER     <00>  UNIQUE      Registered\n"
                                          "WORKGROUP      <1D>  UNIQUE      Registered\n"
                                          "..__MSBROWSE__.<01>  GROUP       Registered\n"
                                          "ACCOUNTING PC  <00>  UNIQUE      Conflict\n"
                                          "VERYLONGNAME123<20>  UNIQUE      Registered\n"
                                          "OLDUSER        <03>  UNIQUE      Deregistered\n"
                                          "\n"
                                          "MAC Address = 00-00-00-00-00-00\n"},
      {"a reply without MAC line, CR LF line ends",
       "Looking up status of 192.0.2.8\r\n\tPC8             <00> -         B <ACTIVE> \r\n",
       test::NbtstatHeading("192.0.2.8") + "PC8            <00>  UNIQUE      Registered\n\n" +
           "MAC Address = 00-00-00-00-00-00\n"},
      {"no reply", "Looking up status of 192.0.2.99\nNo reply from 192.0.2.99\n\n", std::nullopt},
      {"nothing", "", std::nullopt},
      {"not a name table", "name_query failed to find name WS0001\n", std::nullopt},
      {"names not indented", "Looking up status of 192.0.2.7\nWS0001          <00> -  B <ACTIVE>\n",
       std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NbtstatFromNmblookup(c.reply), c.table);
  }
}

TEST(NbtstatTableTextTest, CutsNamesToFifteenCharacters) {
  // Names longer than 15 characters are cut, so ABCDEFGHIJKLMNOPQR keeps ABCDEFGHIJKLMNO. The
  // 48-bit MAC 0x0123456789AB is printed high byte first as 01-23-45-67-89-AB, and false gives
  // UNIQUE.
  EXPECT_EQ(NbtstatTableText(0x7F000001, {{"ABCDEFGHIJKLMNOPQR", 0x20, false}}, 0x0123456789AB),
            test::NbtstatHeading("127.0.0.1") +
                "ABCDEFGHIJKLMNO<20>  UNIQUE      Registered\n\nMAC Address = 01-23-45-67-89-AB\n");
}

// A program standing in for nmblookup, so the run itself (its arguments, exit code and output)
// is checked where Samba is not installed: it answers for 192.0.2.7 and nothing else.
class TNmblookupScript {
 public:
  TNmblookupScript() {
    std::ofstream script(Path());
    script << "#!/bin/sh\n"
              "[ \"$#\" = 2 ] && [ \"$1\" = -A ] || exit 2\n"
              "if [ \"$2\" != 192.0.2.7 ]; then printf 'Looking up status of %s\\nNo reply from "
              "%s\\n\\n' \"$2\" \"$2\"; exit 0; fi\n"
              "cat <<'EOF'\n"
           << kWorkstationReply << "EOF\n";
    // Closed before chmod, so the text is on disk before anything runs it.
    script.close();
    // Owner read, write and execute, so the path can be run directly.
    chmod(Path().c_str(), 0700);
  }
  std::string Path() const { return (dir_.Path() / "nmblookup").string(); }

 private:
  TTempDir dir_;
};

TEST(NmblookupNameTableTest, AnswersWhatNmblookupFindsAndFailsAsNbtstatDoes) {
  TScopedSettings inside([](TProcessSettings& s) { s.nameLookup = TNameLookup::Inside; });
  TNmblookupScript script;
  // No file is ever created at this path, so running it fails as if nmblookup were not installed.
  const std::string missing =
      (std::filesystem::path(script.Path()).parent_path() / "none").string();
  struct TCase {
    const char* name;
    std::string program;
    const char* host;
    int error;
  };
  // Only the answering node gives 0. No reply, an unresolvable name, a failing program and a
  // program that prints nothing all give 53, while a missing program gives 2.
  const TCase cases[] = {
      {"answering node", script.Path(), "192.0.2.7", 0},
      {"no reply", script.Path(), "192.0.2.8", 53},
      {"name that does not resolve", script.Path(), "NO-SUCH-HOST", 53},
      {"nmblookup not installed", missing, "192.0.2.7", 2},
      {"nmblookup not installed, any name", missing, "NO-SUCH-HOST", 2},
      {"program that fails", "/bin/false", "192.0.2.7", 53},
      {"program without a table", "/bin/true", "192.0.2.7", 53},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Pre-filled so the test sees that every failure empties the text instead of leaving it.
    std::string text = "left over";
    EXPECT_EQ(NmblookupNameTableBackend(c.program)->NameTable(c.host, text), c.error);
    EXPECT_EQ(text, c.error == 0 ? kWorkstationTable : "");
  }
}

TEST(NmblookupNameTableTest, TheCallRoutesABackslashedNameToItsRoute) {
  TNmblookupScript script;
  // Only the other route's name table is replaced, so the double-backslashed address must be
  // routed there for the script to answer.
  TScopedBackends other([&](TBackendTable& table) {
    table.other.nameTable = NmblookupNameTableBackend(script.Path());
  });
  std::string text;
  EXPECT_EQ(QueryNameTable("\\\\192.0.2.7", text), 0);
  EXPECT_EQ(text, kWorkstationTable);
  EXPECT_EQ(QueryNameTable("\\\\192.0.2.9", text), 53);
  EXPECT_EQ(text, "");
}

TEST(NmblookupNameTableTest, WithoutSambaTheSystemBackendCannotAsk) {
  // Skipped where the real program exists, since it would then be run.
  if (access(kNmblookupProgram, F_OK) == 0) GTEST_SKIP() << "Samba's nmblookup is installed";
  std::string text = "left over";
  // Fails with 2 and an emptied text, the same as the missing-program case above.
  EXPECT_EQ(SystemNameTableBackend()->NameTable("192.0.2.7", text), 2);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace quenlar
