/*
 * Checks that registry text import and export work on the store set up by RegistryFixture.
 * ImportRegistryText applies a text of key sections, value writes and removals. ExportRegistryKey
 * writes a key and all its subkeys back out in that same text form. Each test seeds keys through
 * TRegistry, runs an import or an export, then reopens keys to check the result. A refused import
 * must throw ERegistryException with a "file:line:" prefix, and none of the text it refused may
 * reach the machine hive.
 */
#include <gtest/gtest.h>

#include "platform/registry/key_path.h"
#include "platform/registry/registry.h"
#include "registry_fixture.h"

namespace quenlar {
namespace {

class RegistryTextIoTest : public RegistryFixture {};

const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n";

TEST_F(RegistryTextIoTest, ImportAppliesKeysValuesAndRemovals) {
  // Old\Deep is nested so that removing [-...\Old] must take a whole subtree; Keep gets two values
  // so that one can be removed while the other stays.
  TRegistry reg(TRootKey::LocalMachine);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Old\\Deep", true));
  reg.WriteString("x", "1");
  ASSERT_TRUE(reg.OpenKey("\\Software\\Keep", true));
  reg.WriteString("drop", "1");
  reg.WriteString("stay", "1");

  // The text removes an existing subtree and a key that never existed, which must not fail the
  // import. It also deletes a value with "=-", writes a hex dword, and uses the short root name
  // HKCU and the root HKEY_CLASSES_ROOT.
  ImportRegistryText(kHeader +
                         "[-HKEY_LOCAL_MACHINE\\Software\\Old]\r\n"
                         "[-HKEY_LOCAL_MACHINE\\Software\\NeverWas]\r\n"
                         "[HKEY_LOCAL_MACHINE\\Software\\Keep]\r\n"
                         "\"drop\"=-\r\n"
                         "\"new\"=dword:00000010\r\n"
                         "[HKCU\\Software\\Zorvak]\r\n"
                         "@=\"user default\"\r\n"
                         "[HKEY_CLASSES_ROOT\\.qsr]\r\n"
                         "@=\"QuenlarFile\"\r\n",
                     "patch.reg");
  EXPECT_FALSE(reg.KeyExists("\\Software\\Old"));
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Keep"));
  // Value names keep their write order: removing "drop" leaves "stay", and "new" follows it.
  EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"stay", "new"}));
  // dword:00000010 is read as hexadecimal, so the value is 0x10 = 16.
  EXPECT_EQ(reg.ReadInteger("new"), 16);
  // The HKEY_CLASSES_ROOT section is found under LocalMachine's Software\Classes.
  EXPECT_TRUE(reg.KeyExists("\\Software\\Classes\\.qsr"));
  TRegistry user(TRootKey::CurrentUser);
  ASSERT_TRUE(user.OpenKeyReadOnly("Software\\Zorvak"));
  // "@" in the text names the default value, which is read back with the empty name.
  EXPECT_EQ(user.ReadString(""), "user default");
}

// The root itself is no level, e.g. depth 2 gives "HKEY_LOCAL_MACHINE\k\k".
std::string KeyOfDepth(std::size_t depth) {
  std::string path = "HKEY_LOCAL_MACHINE";
  for (std::size_t i = 0; i < depth; ++i) path += "\\k";
  return path;
}

TEST_F(RegistryTextIoTest, ImportRefusesBadFilesWithoutChangingAnything) {
  const std::pair<std::string, std::string> cases[] = {
      {kHeader + "[HKEY_LOCAL_MACHINE\\A]\r\n\"v\"=hex:zz\r\n", "in.reg:4:"},
      {kHeader + "[HKEY_NOWHERE\\A]\r\n", "in.reg:3: unknown root key 'HKEY_NOWHERE'"},
      {kHeader + "[-HKEY_LOCAL_MACHINE]\r\n", "in.reg:3:"},
      // A hostile root name is echoed cut and escaped.
      {kHeader + "[\x1B[2J" + std::string(4096, 'X') + "\\A]\r\n",
       "in.reg:3: unknown root key '\\x1B[2J" + std::string(60, 'X') + "...'"},
      // The depth is refused on the line of the key, after keys that were fine.
      {kHeader + "[HKEY_LOCAL_MACHINE\\A]\r\n\r\n[" + KeyOfDepth(kMaxKeyDepth + 1) + "]\r\n",
       "in.reg:5: key nested deeper than 512 levels"},
  };
  // A normal return from the import counts as a failure of the case.
  for (const auto& [text, expected] : cases) {
    try {
      ImportRegistryText(text, "in.reg");
      ADD_FAILURE() << text;
    } catch (const ERegistryException& error) {
      EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
      // Message() stays under 200 characters even for the 4096-character root, which is why the
      // echoed root is cut to 60 characters and "...".
      EXPECT_LT(error.Message().size(), 200u);
    }
  }
  // The last case had a valid [HKEY_LOCAL_MACHINE\A] before its failing line, so finding no such
  // section in the hive shows a refused import writes nothing.
  EXPECT_FALSE(std::filesystem::exists(MachineHivePath()) &&
               ReadFile(MachineHivePath()).find("[HKEY_LOCAL_MACHINE\\A]") != std::string::npos);
}

TEST_F(RegistryTextIoTest, ImportTakesAKeyAtTheDepthLimit) {
  // Exactly kMaxKeyDepth levels is accepted while one more is refused above, so the limit includes
  // its own value.
  ImportRegistryText(kHeader + "[" + KeyOfDepth(kMaxKeyDepth) + "]\r\n\"v\"=\"deep\"\r\n",
                     "in.reg");
  std::string path;
  for (std::size_t i = 0; i < kMaxKeyDepth; ++i) path += "\\k";
  TRegistry reg(TRootKey::LocalMachine);
  ASSERT_TRUE(reg.OpenKeyReadOnly(path));
  EXPECT_EQ(reg.ReadString("v"), "deep");
}

TEST_F(RegistryTextIoTest, ExportThenImportRestoresTheKey) {
  TRegistry reg(TRootKey::LocalMachine);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Zorvak Software\\QuenlarServer\\Sub", true));
  // The raw bytes a\0b\0\0 export as hex(7) with each byte widened to two, e.g. 'a' becomes 61,00
  // and each 0 becomes 00,00, giving ten bytes.
  reg.WriteValue("multi", {TRegDataType::MultiString, {'a', 0, 'b', 0, 0}});
  ASSERT_TRUE(reg.OpenKey("\\Software\\Zorvak Software\\QuenlarServer", false));
  reg.WriteString("DataDir", "/srv/q");

  // "Zorvak Software" has no values but still gets its own section; parents come before subkeys
  // and each section ends with a blank line.
  std::string text = ExportRegistryKey(TRootKey::LocalMachine, "Software\\Zorvak Software");
  EXPECT_EQ(text, kHeader +
                      "[HKEY_LOCAL_MACHINE\\Software\\Zorvak Software]\r\n\r\n"
                      "[HKEY_LOCAL_MACHINE\\Software\\Zorvak Software\\QuenlarServer]\r\n"
                      "\"DataDir\"=\"/srv/q\"\r\n\r\n"
                      "[HKEY_LOCAL_MACHINE\\Software\\Zorvak Software\\QuenlarServer\\Sub]\r\n"
                      "\"multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n\r\n");
  EXPECT_TRUE(reg.DeleteKey("\\Software\\Zorvak Software"));
  ImportRegistryText(text, "saved.reg");
  // The lookup ignores letter case and leading or trailing backslashes.
  EXPECT_EQ(ExportRegistryKey(TRootKey::LocalMachine, "\\software\\zorvak software\\"),
            text);  // the key's spelling comes from the store
  // A missing key throws instead of exporting only the header.
  EXPECT_THROW(ExportRegistryKey(TRootKey::LocalMachine, "Software\\Nothing"), ERegistryException);
}

}  // namespace
}  // namespace quenlar
