/*
 * Drives TRegistry against .reg text files under the fixture's temporary root. Writes must reach
 * the file and read back through a second instance, paths may be relative or absolute and match
 * without case, and the alias roots and per-user hives map onto their files. Typed reads check
 * both the stored type and its length. Other tests cover read-only keys, deleting subtrees, names
 * the file format can't carry, edits made to the file from outside, malformed or too-deep hives
 * that must raise and stay untouched, the depth limit and unreachable remote computers. Several
 * tests check the file text directly or rebuild it with ParseRegText and BuildHive.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/registry/hive_format.h"
#include "platform/registry/hive_key.h"
#include "platform/registry/key_path.h"
#include "platform/registry/local_registry_backend.h"
#include "registry_fixture.h"

namespace quenlar {
namespace {

using namespace std::string_literals;

class TRegistryTest : public RegistryFixture {
 protected:
  // An open HKLM key, ready for values.
  TRegistry& Open(const std::string& key = "Software\\Zorvak Software\\QuenlarServer") {
    // OpenKey with true creates the key when it is missing; EXPECT rather than ASSERT, so a
    // failure is recorded and the caller still gets reg_ back.
    EXPECT_TRUE(reg_.OpenKey(key, true));
    return reg_;
  }
  // Open hands out this shared LocalMachine instance, so later calls on reg_ in a test act on the
  // key that Open left open.
  TRegistry reg_{TRootKey::LocalMachine};
};

// Returns the message of the ERegistryException that action throws, or "(no error)" when it throws
// nothing; any other exception type passes on to the test.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ERegistryException& error) {
    return error.what();
  }
  return "(no error)";
}

TEST_F(TRegistryTest, WritesReachTheHiveFileAndReadBack) {
  TRegistry& reg = Open();
  reg.WriteString("DataDir", "/srv/quenlar");
  reg.WriteExpandString("Path", "%DataDir%\\x");
  reg.WriteInteger("Port", -2);
  reg.WriteBool("Enabled", true);
  reg.WriteFloat("Ratio", 0.25);
  reg.WriteBinaryData("Blob", {1, 2, 3});
  // MultiString data is each string with its zero terminator, then one more zero, so a and b make
  // five bytes.
  reg.WriteValue("List", {TRegDataType::MultiString, {'a', 0, 'b', 0, 0}});

  TRegistry other(TRootKey::LocalMachine);
  // A second instance has to go through the hive file; a leading separator and different case
  // still find the key, and the value names below match without case too.
  ASSERT_TRUE(other.OpenKeyReadOnly("\\software\\ZORVAK SOFTWARE\\quenlarserver"));
  EXPECT_EQ(other.ReadString("datadir"), "/srv/quenlar");
  EXPECT_EQ(other.ReadString("Path"), "%DataDir%\\x");
  EXPECT_EQ(other.GetDataType("Path"), TRegDataType::ExpandString);
  EXPECT_EQ(other.ReadInteger("Port"), -2);
  EXPECT_TRUE(other.ReadBool("Enabled"));
  EXPECT_EQ(other.ReadFloat("Ratio"), 0.25);
  EXPECT_EQ(other.ReadBinaryData("Blob"), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(other.ReadBinaryData("List"), (std::vector<std::uint8_t>{'a', 0, 'b', 0, 0}));
  // Names come back in the order they were first written, spelled as written.
  EXPECT_EQ(other.GetValueNames(), (std::vector<std::string>{"DataDir", "Path", "Port", "Enabled",
                                                             "Ratio", "Blob", "List"}));

  std::string file = ReadFile(MachineHivePath());
  // rfind from position 0 can only match at the start, so this checks that the file opens with the
  // header line and CRLF.
  EXPECT_EQ(file.rfind("Windows Registry Editor Version 5.00\r\n", 0), 0u);
  EXPECT_NE(file.find("[HKEY_LOCAL_MACHINE\\Software\\Zorvak Software\\QuenlarServer]\r\n"
                      "\"DataDir\"=\"/srv/quenlar\"\r\n"),
            std::string::npos);
  // -2 as a 32-bit two's complement value is 0xfffffffe, written as eight lowercase hex digits.
  EXPECT_NE(file.find("\"Port\"=dword:fffffffe\r\n"), std::string::npos);
}

TEST_F(TRegistryTest, CurrentUserLivesInTheUsersOwnFile) {
  TRegistry user(TRootKey::CurrentUser);
  ASSERT_TRUE(user.OpenKey("Software\\Zorvak", true));
  user.WriteString("Theme", "dark");
  // The current user's hive is a file of its own in the users folder, named after the user with a
  // .reg extension.
  std::filesystem::path file = UsersFolder() / (CurrentUserName() + ".reg");
  EXPECT_NE(ReadFile(file).find("[HKEY_CURRENT_USER\\Software\\Zorvak]\r\n\"Theme\"=\"dark\""),
            std::string::npos);
  // A write to the user hive must not create the machine hive.
  EXPECT_FALSE(std::filesystem::exists(MachineHivePath()));

  // The same hive seen through HKEY_USERS, and another user's hive beside it.
  TRegistry users(TRootKey::Users);
  // Under HKEY_USERS the first name picks the user's file and the rest is the path inside it.
  ASSERT_TRUE(users.OpenKey("\\" + CurrentUserName() + "\\software\\zorvak", false));
  EXPECT_EQ(users.ReadString("theme"), "dark");
  ASSERT_TRUE(users.OpenKey("\\quenlar-test-bob\\Software", true));
  users.WriteInteger("Seen", 1);
  // Inside a user's file the root is spelled HKEY_CURRENT_USER, even when the key was reached
  // through HKEY_USERS.
  EXPECT_NE(ReadFile(UsersFolder() / "quenlar-test-bob.reg")
                .find("[HKEY_CURRENT_USER\\Software]\r\n\"Seen\"=dword:00000001"),
            std::string::npos);
  ASSERT_TRUE(users.OpenKey("\\", false));
  // At the HKEY_USERS root, the subkey names are the users that have hive files.
  std::vector<std::string> names = users.GetKeyNames();
  EXPECT_NE(std::find(names.begin(), names.end(), CurrentUserName()), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "quenlar-test-bob"), names.end());
  // A user hive is a root key of its own and values cannot sit on HKEY_USERS itself.
  EXPECT_FALSE(users.DeleteKey("\\quenlar-test-bob"));
  EXPECT_THROW(users.WriteString("x", "y"), ERegistryException);
  EXPECT_FALSE(users.KeyExists("\\nobody-here\\Software"));
  // A user name that climbs out of the users folder, or one holding a slash, never names a hive
  // file.
  EXPECT_FALSE(users.KeyExists("\\..\\..\\etc\\passwd"));
  EXPECT_FALSE(users.CreateKey("\\a/b\\Software"));
}

TEST_F(TRegistryTest, AliasesReadAndWriteTheMachineHive) {
  TRegistry classes(TRootKey::ClassesRoot);
  ASSERT_TRUE(classes.OpenKey(".qsr", true));
  // An empty name addresses the key's default value.
  classes.WriteString("", "QuenlarFile");
  TRegistry config(TRootKey::CurrentConfig);
  ASSERT_TRUE(config.OpenKey("Display", true));
  config.WriteInteger("Depth", 32);

  TRegistry machine(TRootKey::LocalMachine);
  // ClassesRoot keys land under Software\Classes in the machine hive.
  ASSERT_TRUE(machine.OpenKeyReadOnly("Software\\Classes\\.qsr"));
  EXPECT_EQ(machine.ReadString(""), "QuenlarFile");
  ASSERT_TRUE(
      machine.OpenKeyReadOnly("\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Display"));
  EXPECT_EQ(machine.ReadInteger("Depth"), 32);
  // The root an alias stands for cannot be deleted through the alias.
  EXPECT_FALSE(classes.DeleteKey("\\"));
}

TEST_F(TRegistryTest, KeyPathsRelativeAbsoluteAndWithoutCase) {
  // Doubled and trailing separators are dropped, and the stored path has no leading separator.
  ASSERT_TRUE(reg_.OpenKey("\\\\Software\\\\Zorvak\\", true));
  EXPECT_EQ(reg_.CurrentPath(), "Software\\Zorvak");
  ASSERT_TRUE(reg_.OpenKey("Sub", true));  // relative to the open key
  EXPECT_EQ(reg_.CurrentPath(), "Software\\Zorvak\\Sub");
  EXPECT_TRUE(reg_.KeyExists("\\SOFTWARE\\zorvak\\sub"));
  EXPECT_FALSE(reg_.KeyExists("Sub"));  // would be ...\Sub\Sub
  ASSERT_TRUE(reg_.OpenKey("\\software", false));
  // Subkey names keep the spelling they were created with, even when the parent was opened in
  // lower case.
  EXPECT_EQ(reg_.GetKeyNames(), std::vector<std::string>{"Zorvak"});

  // A failed open keeps the open key.
  EXPECT_FALSE(reg_.OpenKey("Missing", false));
  // The failed open sets LastError to 2 and keeps the key that was already open.
  EXPECT_EQ(reg_.LastError(), 2);
  EXPECT_TRUE(reg_.HasCurrentKey());
  // CurrentPath keeps the caller's spelling from the last successful open, not the stored one.
  EXPECT_EQ(reg_.CurrentPath(), "software");
  EXPECT_FALSE(reg_.KeyExists("Missing"));
}

TEST_F(TRegistryTest, ReadOnlyKeysRefuseChanges) {
  Open().WriteString("Name", "value");
  // A read-only open never creates a missing key.
  EXPECT_FALSE(reg_.OpenKeyReadOnly("\\Software\\Nothing"));
  ASSERT_TRUE(reg_.OpenKeyReadOnly("\\Software\\Zorvak Software\\QuenlarServer"));
  EXPECT_EQ(reg_.ReadString("Name"), "value");
  // On a read-only key a write throws, while DeleteValue and CreateKey below report failure
  // through their return value.
  EXPECT_EQ(ErrorOf([&] { reg_.WriteString("Name", "other"); }), "Failed to set data for 'Name'");
  EXPECT_THROW(reg_.WriteInteger("N", 1), ERegistryException);
  EXPECT_FALSE(reg_.DeleteValue("Name"));
  EXPECT_FALSE(reg_.CreateKey("Sub"));
  // The refused CreateKey sets LastError to 5, and the stored value is unchanged.
  EXPECT_EQ(reg_.LastError(), 5);
  EXPECT_EQ(reg_.ReadString("Name"), "value");

  // With no key open, writes throw with the same message, while reads give empty results instead
  // of throwing.
  reg_.CloseKey();
  EXPECT_EQ(ErrorOf([&] { reg_.WriteString("Name", "x"); }), "Failed to set data for 'Name'");
  EXPECT_EQ(reg_.ReadString("Name"), "");
  EXPECT_TRUE(reg_.GetKeyNames().empty());
}

TEST_F(TRegistryTest, MissingValues) {
  TRegistry& reg = Open();
  EXPECT_EQ(reg.ReadString("nothing"), "");
  EXPECT_FALSE(reg.ValueExists("nothing"));
  EXPECT_FALSE(reg.GetDataType("nothing").has_value());
  // A missing value's size is -1, which keeps it apart from an empty value.
  EXPECT_EQ(reg.GetDataSize("nothing"), -1);
  EXPECT_FALSE(reg.DeleteValue("nothing"));
  EXPECT_FALSE(reg.ReadValue("nothing").has_value());
  // Typed reads of a missing value throw the same message as a value of the wrong type.
  EXPECT_EQ(ErrorOf([&] { reg.ReadInteger("nothing"); }), "Invalid data type for 'nothing'");
  EXPECT_EQ(ErrorOf([&] { reg.ReadBool("nothing"); }), "Invalid data type for 'nothing'");
  EXPECT_EQ(ErrorOf([&] { reg.ReadFloat("nothing"); }), "Invalid data type for 'nothing'");
  EXPECT_EQ(ErrorOf([&] { reg.ReadBinaryData("nothing"); }), "Invalid data type for 'nothing'");
}

// Each flag says whether a typed read accepts the stored value: string for ReadString, integer for
// ReadInteger and ReadBool, floating for ReadFloat, binary for ReadBinaryData.
struct TypeCase {
  TRegValue stored;
  bool string, integer, floating, binary;
};

TEST_F(TRegistryTest, TypedReadsCheckTheType) {
  // Acceptance depends on length as well as type: integer reads need Integer of exactly four
  // bytes, ReadFloat takes only eight-byte Binary, and ReadBinaryData takes every type but the two
  // string types and Integer.
  const TypeCase cases[] = {
      {{TRegDataType::String, {'1', 0}}, true, false, false, false},
      {{TRegDataType::ExpandString, {'1', 0}}, true, false, false, false},
      {{TRegDataType::Integer, {1, 0, 0, 0}}, false, true, false, false},
      {{TRegDataType::Integer, {1, 0}}, false, false, false, false},
      {{TRegDataType::QWord, {1, 0, 0, 0, 0, 0, 0, 0}}, false, false, false, true},
      {{TRegDataType::Binary, {0, 0, 0, 0, 0, 0, 0xf0, 0x3f}}, false, false, true, true},
      {{TRegDataType::Binary, {0, 0, 0x80, 0x3f}}, false, false, false, true},
      {{TRegDataType::MultiString, {'a', 0, 0}}, false, false, false, true},
      {{TRegDataType::None, {}}, false, false, false, true},
  };
  TRegistry& reg = Open();
  for (const TypeCase& c : cases) {
    // Both traces label the failing case, since the loop gives it no other name.
    SCOPED_TRACE(static_cast<int>(c.stored.type));
    SCOPED_TRACE(c.stored.data.size());
    // Each case overwrites the same value, so the reads see only the type that was just stored.
    reg.WriteValue("v", c.stored);
    EXPECT_EQ(reg.GetDataType("v"), c.stored.type);
    const std::string invalid = "Invalid data type for 'v'";
    // Each check asks only whether the read fails with the type message, and compares that with
    // the case's flag.
    EXPECT_EQ(ErrorOf([&] { reg.ReadString("v"); }) == invalid, !c.string);
    EXPECT_EQ(ErrorOf([&] { reg.ReadInteger("v"); }) == invalid, !c.integer);
    EXPECT_EQ(ErrorOf([&] { reg.ReadBool("v"); }) == invalid, !c.integer);
    EXPECT_EQ(ErrorOf([&] { reg.ReadFloat("v"); }) == invalid, !c.floating);
    EXPECT_EQ(ErrorOf([&] { reg.ReadBinaryData("v"); }) == invalid, !c.binary);
  }
  // These eight bytes are the double 1.0 in little-endian order.
  reg.WriteValue("one", {TRegDataType::Binary, {0, 0, 0, 0, 0, 0, 0xf0, 0x3f}});
  EXPECT_EQ(reg.ReadFloat("one"), 1.0);
}

TEST_F(TRegistryTest, FloatsAndSizes) {
  TRegistry& reg = Open();
  reg.WriteFloat("f", -1.5);
  auto raw = reg.ReadValue("f");
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(raw->type, TRegDataType::Binary);
  // WriteFloat stores Binary: -1.5 as a double is 0xBFF8000000000000, stored low byte first, so it
  // ends in 0xf8, 0xbf.
  EXPECT_EQ(raw->data, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0xf8, 0xbf}));
  EXPECT_EQ(reg.ReadFloat("f"), -1.5);

  reg.WriteString("ascii", "abc");
  reg.WriteString("accent", "é");
  reg.WriteString("empty", "");
  reg.WriteInteger("int", 7);
  reg.WriteValue("multi", {TRegDataType::MultiString, {'a', 0, 'b', 0, 0}});
  // String sizes count UTF-8 bytes plus the terminating zero: "abc" is 3+1, "é" is 2+1 and the
  // empty string 0+1.
  EXPECT_EQ(reg.GetDataSize("ascii"), 4);
  EXPECT_EQ(reg.GetDataSize("accent"), 3);
  EXPECT_EQ(reg.GetDataSize("empty"), 1);
  EXPECT_EQ(reg.GetDataSize("int"), 4);
  EXPECT_EQ(reg.GetDataSize("f"), 8);
  EXPECT_EQ(reg.GetDataSize("multi"), 5);
  // A string read stops at the first zero byte.
  reg.WriteValue("embedded", {TRegDataType::String, {'a', 0, 'b', 0}});
  EXPECT_EQ(reg.ReadString("embedded"), "a");
}

TEST_F(TRegistryTest, KeysAreListedByNameAndDeletedWithEverythingUnder) {
  // CreateKey makes every missing level on the way down.
  ASSERT_TRUE(reg_.CreateKey("\\Software\\Z\\beta\\deep\\deeper"));
  ASSERT_TRUE(reg_.CreateKey("\\Software\\Z\\Alpha"));
  ASSERT_TRUE(reg_.CreateKey("\\Software\\Z\\gamma"));
  ASSERT_TRUE(reg_.CreateKey("\\Software\\Z\\ALPHA"));  // the same key
  ASSERT_TRUE(reg_.OpenKey("\\Software\\Z\\beta\\deep", false));
  reg_.WriteString("v", "x");
  ASSERT_TRUE(reg_.OpenKey("\\Software\\Z", false));
  // The first spelling, Alpha, is kept, and ALPHA adds no fourth name.
  EXPECT_EQ(reg_.GetKeyNames(), (std::vector<std::string>{"Alpha", "beta", "gamma"}));

  // Deletion matches without case and takes the whole subtree, including the value stored under
  // deep.
  EXPECT_TRUE(reg_.DeleteKey("BETA"));
  EXPECT_EQ(reg_.GetKeyNames(), (std::vector<std::string>{"Alpha", "gamma"}));
  EXPECT_FALSE(reg_.KeyExists("\\Software\\Z\\beta\\deep"));
  // No text of the subtree is left in the file, so deeper is gone as well.
  EXPECT_EQ(ReadFile(MachineHivePath()).find("deep"), std::string::npos);
  // A second delete fails with LastError 2, and the hive root itself can never be deleted.
  EXPECT_FALSE(reg_.DeleteKey("beta"));
  EXPECT_EQ(reg_.LastError(), 2);
  EXPECT_FALSE(reg_.DeleteKey("\\"));

  // Values of a deleted open key are gone, and writing to it fails.
  ASSERT_TRUE(reg_.OpenKey("\\Software\\Z\\gamma", false));
  reg_.WriteString("v", "x");
  TRegistry other(TRootKey::LocalMachine);
  // Another instance deletes the key that reg_ has open, and reg_ must notice this on its next
  // access.
  EXPECT_TRUE(other.DeleteKey("\\Software\\Z\\gamma"));
  EXPECT_FALSE(reg_.ValueExists("v"));
  EXPECT_THROW(reg_.WriteString("v", "y"), ERegistryException);
}

TEST_F(TRegistryTest, DeleteValueAndOverwriteKeepOrder) {
  TRegistry& reg = Open();
  reg.WriteString("a", "1");
  reg.WriteString("b", "2");
  reg.WriteString("c", "3");
  reg.WriteInteger("A", 9);  // same value, new type, same place and spelling
  // Delete matches without case; the remaining values keep their order and spelling.
  EXPECT_TRUE(reg.DeleteValue("B"));
  EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(reg.ReadInteger("a"), 9);
}

TEST_F(TRegistryTest, NamesThatWouldBreakTheFileAreRefused) {
  TRegistry& reg = Open();
  // A line break in a name would split that value's line in the file, so the write throws.
  EXPECT_THROW(reg.WriteString("line\nbreak", "x"), ERegistryException);
  // String data whose bytes aren't well-formed text is refused as well.
  EXPECT_THROW(reg.WriteValue("bad text", {TRegDataType::String, {0xC3, 0x28, 0}}),
               ERegistryException);
  // CreateKey refuses a bad name through its return value and sets LastError to 13.
  EXPECT_FALSE(reg.CreateKey("bad\rkey"));
  EXPECT_EQ(reg.LastError(), 13);
  // Control characters inside text data are fine.
  reg.WriteString("controls", "a\r\nb\x01");
  TRegistry other(TRootKey::LocalMachine);
  ASSERT_TRUE(other.OpenKeyReadOnly(reg.CurrentPath()));
  // A second instance reads back the exact control bytes, line break included.
  EXPECT_EQ(other.ReadString("controls"), "a\r\nb\x01");
}

TEST_F(TRegistryTest, ReadsSeeChangesMadeOutsideTheProcess) {
  Open().WriteString("v", "first");
  // This read lets reg_ hold the file's contents before the file is changed underneath it.
  EXPECT_EQ(reg_.ReadString("v"), "first");
  // Rewritten in place with the same size: the cache must not hide it.
  std::string text = ReadFile(MachineHivePath());
  std::size_t at = text.find("first");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 5, "later");
  {
    // Opened for both input and output without trunc, so the bytes are rewritten in place and the
    // file keeps its length.
    std::fstream out(MachineHivePath(), std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(0);
    out << text;
  }
  // The length stays the same, so the test also moves the modification time one second forward.
  std::filesystem::last_write_time(
      MachineHivePath(),
      std::filesystem::last_write_time(MachineHivePath()) + std::chrono::seconds(1));
  EXPECT_EQ(reg_.ReadString("v"), "later");
  // Once the file is gone, reads return empty and no key exists; nothing is served from earlier
  // reads.
  std::filesystem::remove(MachineHivePath());
  EXPECT_EQ(reg_.ReadString("v"), "");
  EXPECT_FALSE(reg_.KeyExists("\\Software"));
}

TEST_F(TRegistryTest, MalformedHiveRaisesAndIsNeverOverwritten) {
  const std::string broken =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software]\r\n"
      "\"ok\"=\"1\"\r\n"
      "\"bad\"=dword:zz\r\n";
  WriteFile(MachineHivePath(), broken);
  std::string where = MachineHivePath().string() + ":5:";
  std::string message;
  try {
    // Parsing fails and OpenKey throws; the message is kept to check where it points.
    reg_.OpenKey("Software", true);
  } catch (const ERegistryException& error) {
    message = error.what();
  }
  EXPECT_NE(message.find(where), std::string::npos) << message;
  // Each later access parses again and throws, including the ones that would change the file.
  EXPECT_THROW(reg_.KeyExists("Software"), ERegistryException);
  EXPECT_THROW(reg_.CreateKey("\\Other"), ERegistryException);
  EXPECT_THROW(reg_.DeleteKey("\\Software"), ERegistryException);
  // The broken file stays byte for byte as it was, and no .tmp file is left beside it.
  EXPECT_EQ(ReadFile(MachineHivePath()), broken);
  for (const auto& entry : std::filesystem::directory_iterator(MachineHivePath().parent_path())) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
  // Other hives are unaffected.
  TRegistry user(TRootKey::CurrentUser);
  EXPECT_TRUE(user.OpenKey("Software", true));
}

// "k\\k\\…" with `depth` names.
std::string Levels(std::size_t depth) {
  std::string path;
  // Levels(3) gives k\k\k, and Levels(0) gives an empty string.
  for (std::size_t i = 0; i < depth; ++i) path += i == 0 ? "k" : "\\k";
  return path;
}

// One count of depth everywhere: the names below the root key of the hive file the key lies in.
// A key at the limit is written and its file reads back; one level more is refused before any
// file is touched.
TEST_F(TRegistryTest, KeysNestAtMost512LevelsInTheirHiveFile) {
  struct TDepthCase {
    TRootKey root;
    std::string prefix;                  // a user's name: a file, not a level inside it
    std::vector<std::string> aliasPath;  // the levels an alias stands for inside the file
    std::filesystem::path file;
    const char* rootName;
  };
  const std::string user = CurrentUserName();
  const TDepthCase cases[] = {
      {TRootKey::LocalMachine, "", {}, MachineHivePath(), "HKEY_LOCAL_MACHINE"},
      {TRootKey::ClassesRoot, "", {"Software", "Classes"}, MachineHivePath(), "HKEY_LOCAL_MACHINE"},
      {TRootKey::Users, user + "\\", {}, UsersFolder() / (user + ".reg"), "HKEY_CURRENT_USER"},
  };
  for (const TDepthCase& c : cases) {
    SCOPED_TRACE(c.file.string() + " " + std::to_string(c.aliasPath.size()));
    // Each case starts with no registry files, so the comparisons below see only this case's
    // writes.
    std::filesystem::remove_all(dir_.Path() / "registry");
    TRegistry reg(c.root);
    // An alias's own levels count toward the limit: with ClassesRoot, Software and Classes leave
    // kMaxKeyDepth - 2 for the caller, while a user name picks the file and costs no level.
    std::size_t atLimit = kMaxKeyDepth - c.aliasPath.size();
    ASSERT_TRUE(reg.CreateKey("\\" + c.prefix + Levels(atLimit))) << reg.LastError();
    std::string written = ReadFile(c.file);
    THiveKey root;
    // Parsing the written file back shows that a key at the limit is also accepted when it is
    // read.
    BuildHive(ParseRegText(written, "re-read"), c.rootName, "re-read", root);
    std::vector<std::string> inFile = c.aliasPath;
    // The expected path is the alias levels followed by k until there are kMaxKeyDepth names in
    // all.
    inFile.resize(kMaxKeyDepth, "k");
    EXPECT_NE(root.Find(inFile), nullptr);

    // One level more is refused by both CreateKey and a creating OpenKey with LastError 13, and
    // the file stays byte for byte the same.
    EXPECT_FALSE(reg.CreateKey("\\" + c.prefix + Levels(atLimit + 1)));
    EXPECT_EQ(reg.LastError(), 13);
    EXPECT_FALSE(reg.OpenKey("\\" + c.prefix + Levels(atLimit + 1), true));
    EXPECT_EQ(ReadFile(c.file), written);
  }
}

// A hand-made hive with a key too deep is refused naming the line the key is on.
TEST_F(TRegistryTest, ATooDeepKeyInAHiveNamesItsLine) {
  WriteFile(MachineHivePath(),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\" +
                Levels(kMaxKeyDepth + 1) + "]\r\n");
  EXPECT_EQ(ErrorOf([&] { reg_.KeyExists("\\Software"); }),
            MachineHivePath().string() + ":5: key nested deeper than 512 levels");
}

TEST_F(TRegistryTest, UnreachableComputers) {
  TRegistry remote(TRootKey::LocalMachine);
  // An unreachable host fails with LastError 53, and later opens keep failing with the same code
  // instead of falling back to local files.
  EXPECT_FALSE(remote.RegistryConnect("\\\\NOSUCHHOST"));
  EXPECT_EQ(remote.LastError(), 53);
  EXPECT_FALSE(remote.OpenKey("Software", true));
  EXPECT_EQ(remote.LastError(), 53);
  EXPECT_FALSE(remote.KeyExists("Software"));
  EXPECT_FALSE(remote.OpenKeyReadOnly("Software"));
  // None of the failed calls created the machine hive.
  EXPECT_FALSE(std::filesystem::exists(MachineHivePath()));

  TRegistry user(TRootKey::CurrentUser);
  // CurrentUser refuses a remote connection with a different code, 6.
  EXPECT_FALSE(user.RegistryConnect("NOSUCHHOST"));
  EXPECT_EQ(user.LastError(), 6);
  EXPECT_FALSE(user.OpenKey("Software", true));

  TRegistry users(TRootKey::Users);
  EXPECT_FALSE(users.RegistryConnect("\\\\NOSUCHHOST"));
  EXPECT_EQ(users.LastError(), 53);

  // The local computer by any of its names, and a new root key drops the connection.
  EXPECT_TRUE(remote.RegistryConnect("."));
  EXPECT_EQ(remote.LastError(), 0);
  EXPECT_TRUE(remote.OpenKey("Software", true));
  EXPECT_TRUE(remote.RegistryConnect(""));
  EXPECT_FALSE(remote.RegistryConnect("\\\\NOSUCHHOST"));
  // SetRootKey drops the failed connection, so the open below reaches the local user hive.
  remote.SetRootKey(TRootKey::CurrentUser);
  EXPECT_TRUE(remote.OpenKey("Software", true));
}

TEST(RootKeyNames, LongAndShortNames) {
  struct NameCase {
    const char* name;
    std::optional<TRootKey> root;
  };
  const NameCase cases[] = {
      {"HKEY_LOCAL_MACHINE", TRootKey::LocalMachine},
      {"hklm", TRootKey::LocalMachine},
      {"HKEY_CURRENT_USER", TRootKey::CurrentUser},
      {"HKCU", TRootKey::CurrentUser},
      {"HKEY_USERS", TRootKey::Users},
      {"HKU", TRootKey::Users},
      {"HKEY_CLASSES_ROOT", TRootKey::ClassesRoot},
      {"HKCR", TRootKey::ClassesRoot},
      {"HKEY_CURRENT_CONFIG", TRootKey::CurrentConfig},
      {"HKCC", TRootKey::CurrentConfig},
      {"HKEY_LOCAL", std::nullopt},
      {"", std::nullopt},
  };
  for (const NameCase& c : cases) {
    // Lookup ignores case, so hklm matches; unknown names and the empty string give nullopt.
    EXPECT_EQ(RootKeyFromName(c.name), c.root) << c.name;
    // Only the long names round-trip, because RootKeyName gives the long form; the length test
    // skips the short names of four or fewer characters.
    if (c.root && std::strlen(c.name) > 4) {
      EXPECT_EQ(RootKeyName(*c.root), c.name);
    }
  }
}

}  // namespace
}  // namespace quenlar
