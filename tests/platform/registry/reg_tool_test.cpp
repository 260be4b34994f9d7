// quenlar-reg run as a program against a machine root of the test's own.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/registry/registry.h"
#include "registry_fixture.h"
#include "scoped_env.h"

namespace quenlar {
namespace {

// exitCode stays -1 when the shell did not exit normally, as on a signal.
struct TRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Quotes for /bin/sh, writing each inner quote as '\'' (close, escaped quote, reopen), so it's
// becomes 'it'\''s'.
std::string Quote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

class RegToolTest : public RegistryFixture {
 protected:
  void SetUp() override {
    // The ASSERTs stop the test before any command runs.
    const char* bin = std::getenv("QUENLAR_BIN_DIR");
    ASSERT_NE(bin, nullptr) << "QUENLAR_BIN_DIR is not set";
    program_ = std::filesystem::path(bin) / "quenlar-reg";
    ASSERT_TRUE(std::filesystem::exists(program_)) << program_;
  }

  // Standard input always comes from a file, empty by default, so a prompt reads end of input.
  // Output and error are captured in files and read back once std::system has waited for the
  // shell.
  TRun Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::filesystem::path in = dir_.Path() / "stdin.txt";
    std::filesystem::path out = dir_.Path() / "stdout.txt";
    std::filesystem::path err = dir_.Path() / "stderr.txt";
    WriteFile(in, input);
    std::string command = Quote(program_.string());
    // Appended piece by piece: g++ 12 warns falsely about "literal" + std::string temporaries.
    auto append = [&command](const char* separator, const std::string& arg) {
      command.append(separator);
      command.append(Quote(arg));
    };
    for (const std::string& arg : args) append(" ", arg);
    append(" <", in.string());
    append(" >", out.string());
    append(" 2>", err.string());
    int status = std::system(command.c_str());
    TRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
  }

  std::filesystem::path program_;
};

const std::string kKey = "HKLM\\Software\\Zorvak Software\\QuenlarServer";
const std::string kDone = "The operation completed successfully.\n";

TEST_F(RegToolTest, AddThenQueryEveryType) {
  struct AddCase {
    std::vector<std::string> args;
    std::string line;  // as query shows the value
  };
  // All cases add to one key, and query lists the values in the order added. A dword shows in
  // lowercase hex (8080 as 0x1f90) and binary in uppercase. Multi-string parts are joined by \0
  // whatever /s was given, and type names match without regard to case.
  const AddCase cases[] = {
      {{"/v", "DataDir", "/d", "/srv/quenlar data"}, "    DataDir    REG_SZ    /srv/quenlar data"},
      {{"/v", "Path", "/t", "REG_EXPAND_SZ", "/d", "%DataDir%\\x"},
       "    Path    REG_EXPAND_SZ    %DataDir%\\x"},
      {{"/v", "List", "/t", "REG_MULTI_SZ", "/d", "a\\0b\\0c"},
       "    List    REG_MULTI_SZ    a\\0b\\0c"},
      {{"/v", "Hash", "/t", "REG_MULTI_SZ", "/s", "#", "/d", "x#y"},
       "    Hash    REG_MULTI_SZ    x\\0y"},
      {{"/v", "Port", "/t", "REG_DWORD", "/d", "8080"}, "    Port    REG_DWORD    0x1f90"},
      {{"/v", "Mask", "/t", "reg_dword", "/d", "0xFFFFFFFF"},
       "    Mask    REG_DWORD    0xffffffff"},
      {{"/v", "Big", "/t", "REG_QWORD", "/d", "0x100000000"},
       "    Big    REG_QWORD    0x100000000"},
      {{"/v", "Blob", "/t", "REG_BINARY", "/d", "00ff10"}, "    Blob    REG_BINARY    00FF10"},
      {{"/v", "Nothing", "/t", "REG_NONE"}, "    Nothing    REG_NONE    "},
      {{"/ve", "/d", "default"}, "    (Default)    REG_SZ    default"},
  };
  for (const AddCase& c : cases) {
    std::vector<std::string> args{"add", kKey};
    args.insert(args.end(), c.args.begin(), c.args.end());
    TRun run = Run(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kDone);
  }
  TRun query = Run({"query", kKey});
  ASSERT_EQ(query.exitCode, 0) << query.err;
  std::string expected = "\nHKEY_LOCAL_MACHINE\\Software\\Zorvak Software\\QuenlarServer\n";
  for (const AddCase& c : cases) expected += c.line + "\n";
  EXPECT_EQ(query.out, expected + "\n");

  // The in-process registry reads the hive the tool wrote. The multi-string holds a, b and c, each
  // ended by a zero, then a final zero.
  TRegistry reg(TRootKey::LocalMachine);
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Zorvak Software\\QuenlarServer"));
  EXPECT_EQ(reg.ReadString("DataDir"), "/srv/quenlar data");
  EXPECT_EQ(reg.ReadInteger("Port"), 8080);
  EXPECT_EQ(reg.ReadValue("List")->data, (std::vector<std::uint8_t>{'a', 0, 'b', 0, 'c', 0, 0}));

  // The value is found without regard to case but printed with the name as queried.
  TRun one = Run({"query", kKey, "/v", "port"});
  EXPECT_EQ(one.out,
            "\nHKEY_LOCAL_MACHINE\\Software\\Zorvak Software\\QuenlarServer\n"
            "    port    REG_DWORD    0x1f90\n\n");
}

TEST_F(RegToolTest, QueryListsSubkeysAndRecurses) {
  ASSERT_EQ(Run({"add", "HKLM\\Software\\Q\\b", "/v", "x", "/d", "1"}).exitCode, 0);
  ASSERT_EQ(Run({"add", "HKEY_LOCAL_MACHINE\\Software\\Q\\A"}).exitCode, 0);
  // Without /s only subkeys are listed, A before b. With /s each key is followed by its values and
  // a blank line.
  EXPECT_EQ(Run({"query", "HKLM\\Software\\Q"}).out,
            "\nHKEY_LOCAL_MACHINE\\Software\\Q\\A\nHKEY_LOCAL_MACHINE\\Software\\Q\\b\n");
  EXPECT_EQ(Run({"query", "HKLM\\Software\\Q", "/s"}).out,
            "\nHKEY_LOCAL_MACHINE\\Software\\Q\n\n"
            "HKEY_LOCAL_MACHINE\\Software\\Q\\A\n\n"
            "HKEY_LOCAL_MACHINE\\Software\\Q\\b\n    x    REG_SZ    1\n\n");
  // Searching for a value name across subkeys ends with a count of matches.
  TRun search = Run({"query", "HKLM\\Software", "/v", "x", "/s"});
  EXPECT_EQ(search.exitCode, 0);
  EXPECT_NE(search.out.find("End of search: 1 match(es) found."), std::string::npos);
}

TEST_F(RegToolTest, ErrorsGoToStandardErrorWithExitCodeOne) {
  // Missing keys, unknown roots and hosts, bad data, /v with /ve, deleting a root, unknown or
  // absent commands and missing files must each exit 1 with ERROR: first on standard error.
  const std::vector<std::string> cases[] = {
      {"query", "HKLM\\Software\\Missing"},
      {"query", "HKXX\\Software"},
      {"query", "\\\\NOSUCHHOST\\HKLM\\Software"},
      {"query", "\\\\NOSUCHHOST\\HKCU\\Software"},
      {"add", kKey, "/v", "n", "/t", "REG_DWORD", "/d", "4294967296"},
      {"add", kKey, "/v", "n", "/t", "REG_DWORD", "/d", "12abc"},
      {"add", kKey, "/v", "n", "/t", "REG_BINARY", "/d", "abc"},
      {"add", kKey, "/v", "n", "/t", "REG_WHATEVER"},
      {"add", kKey, "/v", "n", "/ve"},
      {"delete", "HKLM\\Software\\Missing", "/f"},
      {"delete", "HKLM", "/f"},
      {"frobnicate"},
      {},
      {"import", "/nonexistent/file.reg"},
      {"export", "HKLM\\Software\\Missing", "out.reg"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    TRun run = Run(args);
    EXPECT_EQ(run.exitCode, 1);
    // rfind from position 0 checks that ERROR: is a prefix.
    EXPECT_EQ(run.err.rfind("ERROR: ", 0), 0u) << run.err;
    EXPECT_EQ(run.out.find("completed successfully"), std::string::npos);
  }
  EXPECT_EQ(Run({"query", "\\\\NOSUCHHOST\\HKLM\\Software"}).err,
            "ERROR: The network path was not found.\n");
  // None of the rejected adds may have written a value n into the hive.
  EXPECT_FALSE(std::filesystem::exists(MachineHivePath()) &&
               ReadFile(MachineHivePath()).find("\"n\"") != std::string::npos);
}

TEST_F(RegToolTest, AsksBeforeOverwritingOrDeleting) {
  ASSERT_EQ(Run({"add", kKey, "/v", "v", "/d", "old"}).exitCode, 0);
  // Without /f a change asks first. Empty input, like no, declines and exits 1, while yes and Y go
  // ahead.
  TRun declined = Run({"add", kKey, "/v", "v", "/d", "new"});  // end of input: No
  EXPECT_EQ(declined.exitCode, 1);
  EXPECT_NE(declined.out.find("Value v exists, overwrite (Yes/No)?"), std::string::npos);
  EXPECT_NE(Run({"query", kKey, "/v", "v"}).out.find("REG_SZ    old"), std::string::npos);
  EXPECT_EQ(Run({"add", kKey, "/v", "v", "/d", "new"}, "no\n").exitCode, 1);
  EXPECT_EQ(Run({"add", kKey, "/v", "v", "/d", "new"}, "yes\n").exitCode, 0);
  EXPECT_NE(Run({"query", kKey, "/v", "v"}).out.find("REG_SZ    new"), std::string::npos);

  EXPECT_EQ(Run({"delete", kKey, "/v", "v"}).exitCode, 1);
  EXPECT_EQ(Run({"query", kKey, "/v", "v"}).exitCode, 0);
  EXPECT_EQ(Run({"delete", kKey, "/v", "v"}, "Y\n").exitCode, 0);
  EXPECT_EQ(Run({"query", kKey, "/v", "v"}).exitCode, 1);

  ASSERT_EQ(Run({"add", kKey, "/v", "a", "/d", "1", "/f"}).exitCode, 0);
  ASSERT_EQ(Run({"add", kKey, "/v", "b", "/d", "2", "/f"}).exitCode, 0);
  ASSERT_EQ(Run({"add", kKey + "\\Child"}).exitCode, 0);
  // /va removes every value but keeps subkeys, so query still lists Child.
  EXPECT_EQ(Run({"delete", kKey, "/va", "/f"}).out, kDone);
  EXPECT_EQ(Run({"query", kKey}).out,
            "\nHKEY_LOCAL_MACHINE\\Software\\Zorvak Software\\QuenlarServer\\Child\n");
  // Deleting a key with subkeys asks too; /f removes the whole tree.
  EXPECT_EQ(Run({"delete", "HKLM\\Software\\Zorvak Software"}).exitCode, 1);
  EXPECT_EQ(Run({"query", kKey}).exitCode, 0);
  EXPECT_EQ(Run({"delete", "HKLM\\Software\\Zorvak Software", "/f"}).out, kDone);
  EXPECT_EQ(Run({"query", kKey}).exitCode, 1);
}

TEST_F(RegToolTest, ExportAndImportRoundTrip) {
  ASSERT_EQ(Run({"add", kKey, "/v", "DataDir", "/d", "/srv/q"}).exitCode, 0);
  ASSERT_EQ(Run({"add", kKey + "\\Sub", "/v", "n", "/t", "REG_QWORD", "/d", "5"}).exitCode, 0);
  std::string file = (dir_.Path() / "saved.reg").string();
  EXPECT_EQ(Run({"export", "HKLM\\Software\\Zorvak Software", file}).out, kDone);
  std::string saved = ReadFile(file);
  EXPECT_EQ(saved.rfind("Windows Registry Editor Version 5.00\r\n", 0), 0u);
  EXPECT_NE(saved.find("\"DataDir\"=\"/srv/q\"\r\n"), std::string::npos);

  // An existing file is replaced only when confirmed.
  EXPECT_EQ(Run({"export", "HKLM\\Software\\Zorvak Software\\QuenlarServer\\Sub", file}).exitCode,
            1);
  EXPECT_EQ(ReadFile(file), saved);

  // Import restores the deleted tree, the QWORD 5 included.
  ASSERT_EQ(Run({"delete", "HKLM\\Software\\Zorvak Software", "/f"}).exitCode, 0);
  EXPECT_EQ(Run({"import", file}).out, kDone);
  EXPECT_NE(Run({"query", kKey + "\\Sub", "/v", "n"}).out.find("REG_QWORD    0x5"),
            std::string::npos);

  std::string broken = (dir_.Path() / "broken.reg").string();
  WriteFile(
      broken,
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\X]\r\n\"a\"=dword:\r\n");
  TRun run = Run({"import", broken});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(broken + ":4:"), std::string::npos) << run.err;
  EXPECT_EQ(Run({"query", "HKLM\\X"}).exitCode, 1);
}

// Import reads only a regular file of at most 256 MB, judged on the opened file: a device or a
// FIFO would never end (or never start), and a huge file would exhaust memory.
TEST_F(RegToolTest, ImportRefusesWhatIsNoRegularFileOrTooLarge) {
  std::filesystem::path fifo = dir_.Path() / "pipe.reg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::path folder = dir_.Path() / "folder.reg";
  std::filesystem::create_directory(folder);
  std::filesystem::path sparse = dir_.Path() / "big.reg";
  WriteFile(sparse, "Windows Registry Editor Version 5.00\r\n");
  // 257 << 20 is 269,484,032 bytes, one MiB over the limit, and none of it is written.
  std::filesystem::resize_file(sparse, 257u << 20);  // as truncate -s 257M makes it
  const std::pair<std::string, std::string> cases[] = {
      {"/dev/zero", "not a regular file"},
      {fifo.string(), "not a regular file"},
      {folder.string(), "not a regular file"},
      {sparse.string(), "larger than 256 MB"},
  };
  for (const auto& [file, problem] : cases) {
    SCOPED_TRACE(file);
    TRun run = Run({"import", file});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "ERROR: Cannot import " + file + ": " + problem + ".\n");
    EXPECT_EQ(run.out, "");
  }
  // No refused import creates the hive file.
  EXPECT_FALSE(std::filesystem::exists(MachineHivePath()));
}

// A key 512 levels deep is added; one more level is refused without a line of any file.
TEST_F(RegToolTest, AddsKeysUpToTheDepthLimit) {
  std::string key = "HKLM";
  // 512 levels of k below HKLM, the deepest allowed.
  for (int i = 0; i < 512; ++i) key += "\\k";
  TRun added = Run({"add", key, "/v", "v", "/d", "deep"});
  EXPECT_EQ(added.exitCode, 0) << added.err;
  EXPECT_EQ(added.out, kDone);
  EXPECT_NE(Run({"query", key, "/v", "v"}).out.find("REG_SZ    deep"), std::string::npos);
  std::string hive = ReadFile(MachineHivePath());

  TRun refused = Run({"add", key + "\\k", "/f"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "ERROR: The data is invalid.\n");
  // The refused 513th level leaves the hive's bytes unchanged.
  EXPECT_EQ(ReadFile(MachineHivePath()), hive);
}

// What query prints comes from hive files: a terminal never receives their control characters.
TEST_F(RegToolTest, QueryEscapesControlCharacters) {
  TRegistry reg(TRootKey::LocalMachine);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Q", true));
  // Written in-process so the hive holds raw control bytes. Query must print each one as \x and
  // two uppercase hex digits, including the tab in the name.
  reg.WriteString("title", "\x1B]0;owned\x07red \x1B[31m\xC2\x9B");
  reg.WriteString("tab\tname", "x");
  TRun run = Run({"query", "HKLM\\Software\\Q"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "\nHKEY_LOCAL_MACHINE\\Software\\Q\n"
            "    title    REG_SZ    \\x1B]0;owned\\x07red \\x1B[31m\\xC2\\x9B\n"
            "    tab\\x09name    REG_SZ    x\n\n");
}

TEST_F(RegToolTest, CurrentUserAndUsers) {
  // HKCU writes land where TRegistry for CurrentUser reads, and HKU lists user keys.
  ASSERT_EQ(Run({"add", "HKCU\\Software\\Zorvak", "/v", "Theme", "/d", "dark"}).exitCode, 0);
  TRegistry user(TRootKey::CurrentUser);
  ASSERT_TRUE(user.OpenKeyReadOnly("Software\\Zorvak"));
  EXPECT_EQ(user.ReadString("Theme"), "dark");
  TRun users = Run({"query", "HKU"});
  EXPECT_EQ(users.exitCode, 0);
  EXPECT_NE(users.out.find("HKEY_USERS\\"), std::string::npos);
}

// The demo network's hosts answer for their registries, read-only; without a lab they are
// unreachable.
TEST_F(RegToolTest, LabHostsAreReadNeverChanged) {
  const std::string key = "\\\\DEM-WS0001\\HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  {
    // The tool inherits the lab variable. Inside the lab the demo host answers queries but refuses
    // writes, and the other host named here is a missing network path.
    TScopedEnv lab("QUENLAR_LAB_DIR", QUENLAR_DEMO_LAB_DIR);
    TRun query = Run({"query", key, "/v", "CurrentBuildNumber"});
    EXPECT_EQ(query.exitCode, 0) << query.err;
    EXPECT_EQ(query.out,
              "\n\\\\DEM-WS0001\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows "
              "NT\\CurrentVersion\n"
              "    CurrentBuildNumber    REG_SZ    7601\n\n");
    TRun add = Run({"add", key, "/v", "x", "/d", "y", "/f"});
    EXPECT_EQ(add.exitCode, 1);
    EXPECT_EQ(add.err, "ERROR: Failed to set data for 'x'\n");
    TRun offline = Run({"query", "\\\\BRA-WS0003\\HKLM\\SOFTWARE"});
    EXPECT_EQ(offline.exitCode, 1);
    EXPECT_EQ(offline.err, "ERROR: The network path was not found.\n");
  }
  // Outside the scope the same query fails as a missing network path.
  TRun without = Run({"query", key});
  EXPECT_EQ(without.exitCode, 1);
  EXPECT_EQ(without.err, "ERROR: The network path was not found.\n");
}

}  // namespace
}  // namespace quenlar
