/*
 * Tests TWmiRegistry against a fake WMI world whose registry is a map of key paths to sub-key
 * names and typed values. The fake records each connection in Connects, each provider request in
 * ProviderArchs and each provider method call in Calls. The tests use these records to check
 * several things: that nothing is contacted while inactive, that paths are trimmed and upper-cased
 * before reaching the provider, that sub-key and value-name lists are cached per path and root,
 * and that a change of computer or architecture view discards the provider and its caches.
 */
#include <gtest/gtest.h>

#include "collect/wmi/wmi_exception.h"
#include "collect/wmi/wmi_registry.h"
#include "fake_wmi.h"

namespace quenlar {
namespace {

using testing::TFakeRegCall;
using testing::TFakeRegValue;
using testing::TFakeWmiFactory;

// Mixed case on purpose: the fake stores this key upper-cased, so reads only reach it if the
// component normalises the path.
constexpr const char* kWindowsKey = "SOFTWARE\\Microsoft\\Windows";

class WmiRegistryTest : public ::testing::Test {
 protected:
  // The root entry "" lists the top-level keys, and every other entry is keyed by an upper-cased
  // path. SOFTWARE\QUENLAR is left with no values and no sub-keys, which lets tests exercise the
  // default-value and empty cases.
  WmiRegistryTest() {
    auto& keys = fake_.World.Registry->Keys;
    keys[""].SubKeys = {"SOFTWARE", "SYSTEM"};
    keys["SOFTWARE"].SubKeys = {"Microsoft", "Quenlar"};
    keys["SOFTWARE\\MICROSOFT"].SubKeys = {"Windows"};
    keys["SOFTWARE\\QUENLAR"] = {};
    TFakeRegValue blob{"Blob", 3};
    // "Aé" in UTF-16LE, a terminator, then bytes after it.
    blob.Bytes = {'A', 0, 0xE9, 0, 0, 0, 'Z', 0};
    TFakeRegValue list{"List", 7};
    list.Texts = {"a", "b"};
    TFakeRegValue count{"Count", 4};
    count.DWord = 7;
    // The type numbers follow the registry's own codes; GetValueReadsByType shows 1, 2, 3, 4 and 7
    // mapping to String, ExpandString, Binary, DWord and MultiString, while 11 has no reader here
    // and comes back as Empty.
    keys["SOFTWARE\\MICROSOFT\\WINDOWS"].Values = {{"ProductName", 1, "Test Product"},
                                                   {"Path", 2, "%SystemRoot%\\x"},
                                                   blob,
                                                   count,
                                                   list,
                                                   {"Quad", 11}};
  }
  // Provider calls in the order the component made them, each with method name, hive and path.
  const std::vector<TFakeRegCall>& Calls() const { return fake_.World.Registry->Calls; }
  // Counts recorded calls of one method, which is how the tests prove that a second lookup was
  // served from the cache.
  std::size_t CallsOf(const std::string& method) const {
    std::size_t n = 0;
    for (const TFakeRegCall& call : Calls()) n += call.Method == method;
    return n;
  }

  // Declared before registry_, so the fake is built first and is destroyed after the component.
  TFakeWmiFactory fake_;
  TWmiRegistry registry_;
};

TEST_F(WmiRegistryTest, Defaults) {
  // 0x80000002 is the HKEY_LOCAL_MACHINE hive value; the component starts there, in root\default,
  // inactive.
  EXPECT_EQ(registry_.RootKey(), 0x80000002u);
  EXPECT_EQ(registry_.NameSpace(), "root\\default");
  EXPECT_EQ(registry_.ProviderArch(), TProviderArch::raDefault);
  EXPECT_EQ(registry_.CurrentPath(), "");
  EXPECT_FALSE(registry_.Active());
}

// SetCurrentPath is accepted while inactive. Queries answer false or empty, but reads throw, and
// neither reaches the fake.
TEST_F(WmiRegistryTest, InactiveComponentFindsNothingAndRefusesReads) {
  registry_.SetCurrentPath(kWindowsKey);
  EXPECT_FALSE(registry_.KeyExists(kWindowsKey));
  EXPECT_FALSE(registry_.ValueExists("ProductName"));
  EXPECT_TRUE(registry_.GetSubKeys().empty());
  // The unary + turns each captureless lambda into a plain function pointer, so the braced list
  // has a single element type.
  for (auto read : {+[](TWmiRegistry& r) { r.ReadString("ProductName"); },
                    +[](TWmiRegistry& r) { r.ReadBinaryAsText("Blob"); },
                    +[](TWmiRegistry& r) { r.GetValue("Count"); }}) {
    try {
      read(registry_);
      FAIL() << "no exception";
    } catch (const TWmiException& error) {
      EXPECT_EQ(error.Message(), "Component is not Active.");
    }
  }
  EXPECT_TRUE(fake_.World.Connects.empty());
  EXPECT_TRUE(Calls().empty());
}

// Activation alone opens exactly one connection, to the set machine and the root\default
// namespace.
TEST_F(WmiRegistryTest, ConnectsToRootDefault) {
  registry_.SetMachineName("HOST1");
  registry_.SetActive(true);
  ASSERT_EQ(fake_.World.Connects.size(), 1u);
  EXPECT_EQ(fake_.World.Connects[0].MachineName, "HOST1");
  EXPECT_EQ(fake_.World.Connects[0].NameSpace, "root\\default");
}

struct TKeyCase {
  const char* path;
  bool exists;
};

class WmiRegistryKeyExistsTest : public WmiRegistryTest,
                                 public ::testing::WithParamInterface<TKeyCase> {};

// Leading and trailing backslashes, even doubled, are dropped and case is ignored. A prefix such
// as "Win" does not match a whole key name, and an empty path is never a key.
TEST_P(WmiRegistryKeyExistsTest, StripsBackslashesAndIgnoresCase) {
  registry_.SetActive(true);
  EXPECT_EQ(registry_.KeyExists(GetParam().path), GetParam().exists) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Paths, WmiRegistryKeyExistsTest,
                         ::testing::Values(TKeyCase{"SOFTWARE\\Microsoft\\Windows", true},
                                           TKeyCase{"\\SOFTWARE\\Microsoft\\Windows\\", true},
                                           TKeyCase{"\\\\software\\microsoft\\windows\\\\", true},
                                           TKeyCase{"SOFTWARE", true},
                                           TKeyCase{"\\SOFTWARE\\", true},
                                           TKeyCase{"SOFTWARE\\Quenlar", true},
                                           TKeyCase{"SOFTWARE\\Missing", false},
                                           TKeyCase{"SOFTWARE\\Microsoft\\Win", false},
                                           TKeyCase{"NOPE\\Child", false},  // parent missing
                                           TKeyCase{"", false}));

// A key's existence is decided by enumerating its parent with EnumKey on the current root. For
// this path that is one call for "SOFTWARE\MICROSOFT", already trimmed and upper-cased.
TEST_F(WmiRegistryTest, KeyExistsAsksTheParent) {
  registry_.SetActive(true);
  registry_.SetRootKey(0x80000003);
  registry_.KeyExists("\\SOFTWARE\\Microsoft\\Windows\\");
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0], (TFakeRegCall{"EnumKey", 0x80000003, "SOFTWARE\\MICROSOFT"}));
}

// The cache is keyed by path and root together. Repeating the same path costs no call, while a new
// path or a new root re-enumerates. The fake ignores the hive, so the names stay the same but the
// third call carries 0x80000001.
TEST_F(WmiRegistryTest, SubKeysAreCachedPerPathAndRoot) {
  registry_.SetActive(true);
  registry_.SetCurrentPath("SOFTWARE");
  EXPECT_EQ(registry_.GetSubKeys(), (std::vector<std::string>{"Microsoft", "Quenlar"}));
  registry_.GetSubKeys();
  EXPECT_EQ(CallsOf("EnumKey"), 1u);
  registry_.SetCurrentPath("SOFTWARE\\Microsoft");
  EXPECT_EQ(registry_.GetSubKeys(), (std::vector<std::string>{"Windows"}));
  EXPECT_EQ(CallsOf("EnumKey"), 2u);
  registry_.SetRootKey(0x80000001);
  EXPECT_EQ(registry_.GetSubKeys(), (std::vector<std::string>{"Windows"}));
  EXPECT_EQ(CallsOf("EnumKey"), 3u);
  EXPECT_EQ(Calls().back().Hive, 0x80000001u);
  registry_.SetCurrentPath("SOFTWARE\\Missing");
  EXPECT_TRUE(registry_.GetSubKeys().empty());  // a registry error reads as nothing
}

// Value names match without case, and all four checks on one path share a single EnumValues call.
// An empty name only matches the default value, which is listed as ("", 1) for a key without named
// values.
TEST_F(WmiRegistryTest, ValueNamesAndDefaultValue) {
  registry_.SetActive(true);
  registry_.SetCurrentPath(kWindowsKey);
  EXPECT_TRUE(registry_.ValueExists("productname"));
  EXPECT_TRUE(registry_.ValueExists("COUNT"));
  EXPECT_FALSE(registry_.ValueExists("Other"));
  EXPECT_FALSE(registry_.ValueExists(""));
  EXPECT_EQ(CallsOf("EnumValues"), 1u);  // cached
  // A key without named values has its unnamed default value.
  registry_.SetCurrentPath("SOFTWARE\\Quenlar");
  EXPECT_EQ(registry_.GetValueNames(), (std::vector<TWmiRegValueName>{{"", 1}}));
  EXPECT_TRUE(registry_.ValueExists(""));
  // A key that does not exist has none.
  registry_.SetCurrentPath("SOFTWARE\\Missing");
  EXPECT_TRUE(registry_.GetValueNames().empty());
}

// A missing value reads as an empty string rather than throwing. Binary text is read as UTF-16LE
// up to the first zero pair: 'A',0 gives "A", 0xE9,0 gives U+00E9, encoded as C3 A9, and the
// trailing 'Z' is never reached.
TEST_F(WmiRegistryTest, ReadsStringsAndBinaryText) {
  registry_.SetActive(true);
  registry_.SetCurrentPath(kWindowsKey);
  EXPECT_EQ(registry_.ReadString("ProductName"), "Test Product");
  EXPECT_EQ(registry_.ReadString("Missing"), "");
  EXPECT_EQ(registry_.ReadBinaryAsText("Blob"), "A\xC3\xA9");
  EXPECT_EQ(registry_.ReadBinaryAsText("Missing"), "");
}

// Without a terminator every pair is used. A lone last byte is dropped, so {'O',0,'K'} yields "O".
TEST_F(WmiRegistryTest, BinaryTextWithoutTerminatorOrWithAnOddByte) {
  auto& values = fake_.World.Registry->Keys["SOFTWARE\\QUENLAR"].Values;
  values = {{"Plain", 3}, {"Odd", 3}};
  values[0].Bytes = {'O', 0, 'K', 0};
  values[1].Bytes = {'O', 0, 'K'};
  registry_.SetActive(true);
  registry_.SetCurrentPath("SOFTWARE\\Quenlar");
  EXPECT_EQ(registry_.ReadBinaryAsText("Plain"), "OK");
  EXPECT_EQ(registry_.ReadBinaryAsText("Odd"), "O");
}

// GetValue chooses the provider method by the value's type; the counts show that the expanded and
// multi-string readers are each called once. Binary comes back whole, all 8 bytes, including those
// after the terminator, and an unknown name gives Null rather than throwing.
TEST_F(WmiRegistryTest, GetValueReadsByType) {
  registry_.SetActive(true);
  registry_.SetCurrentPath(kWindowsKey);
  using K = TWmiRegValue::TKind;
  TWmiRegValue value = registry_.GetValue("productname");
  EXPECT_EQ(value.Kind, K::String);
  EXPECT_EQ(value.Text, "Test Product");
  value = registry_.GetValue("Path");
  EXPECT_EQ(value.Kind, K::ExpandString);
  EXPECT_EQ(value.Text, "%SystemRoot%\\x");
  value = registry_.GetValue("Blob");
  EXPECT_EQ(value.Kind, K::Binary);
  EXPECT_EQ(value.Bytes.size(), 8u);
  value = registry_.GetValue("Count");
  EXPECT_EQ(value.Kind, K::DWord);
  EXPECT_EQ(value.DWord, 7u);
  value = registry_.GetValue("List");
  EXPECT_EQ(value.Kind, K::MultiString);
  EXPECT_EQ(value.Texts, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(registry_.GetValue("Quad").Kind, K::Empty);
  EXPECT_EQ(registry_.GetValue("Missing").Kind, K::Null);
  EXPECT_EQ(CallsOf("GetExpandedStringValue"), 1u);
  EXPECT_EQ(CallsOf("GetMultiStringValue"), 1u);
}

// Maps a component setting to the architecture passed to the provider factory and to the
// __ProviderArchitecture option of the view connection.
struct TArchCase {
  TProviderArch arch;
  TRegProvArch platform;
  const char* value;  // __ProviderArchitecture, or nullptr for the own connection
};

class WmiRegistryArchTest : public WmiRegistryTest,
                            public ::testing::WithParamInterface<TArchCase> {};

// Two operations request the provider only once. For the default view the component's own
// connection is used. Otherwise a second connection to the same machine and namespace is opened
// without credentials, carrying both architecture options in this order.
TEST_P(WmiRegistryArchTest, ChoosesTheProviderView) {
  registry_.SetMachineName("HOST2");
  registry_.Credentials().SetUserName("admin");  // the view connection does not use it
  registry_.SetProviderArch(GetParam().arch);
  registry_.SetActive(true);
  registry_.SetCurrentPath("SOFTWARE");
  registry_.GetSubKeys();
  registry_.KeyExists("SOFTWARE");
  ASSERT_EQ(fake_.World.ProviderArchs.size(), 1u);  // the provider is cached
  EXPECT_EQ(fake_.World.ProviderArchs[0], GetParam().platform);
  if (!GetParam().value) {
    EXPECT_EQ(fake_.World.Connects.size(), 1u);
    return;
  }
  ASSERT_EQ(fake_.World.Connects.size(), 2u);
  const TWmiConnectParams& view = fake_.World.Connects[1];
  EXPECT_EQ(view.MachineName, "HOST2");
  EXPECT_EQ(view.NameSpace, "root\\default");
  EXPECT_EQ(view.UserName, "");
  EXPECT_EQ(view.Password, "");
  const std::vector<std::pair<std::string, std::string>> options = {
      {"__ProviderArchitecture", GetParam().value}, {"__RequiredArchitecture", "true"}};
  EXPECT_EQ(view.Options, options);
}

INSTANTIATE_TEST_SUITE_P(
    Views, WmiRegistryArchTest,
    ::testing::Values(TArchCase{TProviderArch::raDefault, TRegProvArch::Default, nullptr},
                      TArchCase{TProviderArch::ra32bit, TRegProvArch::Bits32, "32"},
                      TArchCase{TProviderArch::ra64bit, TRegProvArch::Bits64, "64"}));

// Changing the view keeps the component active but drops its provider and cached names, so EnumKey
// runs again and a Bits32 provider is requested. Deactivating releases both services.
TEST_F(WmiRegistryTest, ChangingTheViewDropsProviderAndNames) {
  registry_.SetActive(true);
  registry_.SetCurrentPath("SOFTWARE");
  registry_.GetSubKeys();
  registry_.SetProviderArch(TProviderArch::ra32bit);
  EXPECT_TRUE(registry_.Active());
  registry_.GetSubKeys();
  EXPECT_EQ(CallsOf("EnumKey"), 2u);
  EXPECT_EQ(fake_.World.ProviderArchs,
            (std::vector<TRegProvArch>{TRegProvArch::Default, TRegProvArch::Bits32}));
  EXPECT_EQ(fake_.World.LiveServices, 2);  // the component's and the view's
  registry_.SetActive(false);
  EXPECT_EQ(fake_.World.LiveServices, 0);
}

// A new machine name deactivates the component, so GetSubKeys answers empty without a call.
// Reactivating requests a new provider and enumerates afresh rather than reusing the old
// computer's names.
TEST_F(WmiRegistryTest, NewComputerGetsFreshProviderAndNames) {
  registry_.SetActive(true);
  registry_.SetCurrentPath("SOFTWARE");
  registry_.GetSubKeys();
  registry_.SetMachineName("OTHER");
  EXPECT_FALSE(registry_.Active());
  EXPECT_TRUE(registry_.GetSubKeys().empty());
  registry_.SetActive(true);
  EXPECT_EQ(registry_.GetSubKeys().size(), 2u);
  EXPECT_EQ(CallsOf("EnumKey"), 2u);
  EXPECT_EQ(fake_.World.ProviderArchs.size(), 2u);
}

// FailCode makes the fake's provider calls fail with that code. The exception carries the code and
// a message of its hex form followed by the WMI text. KeyExists throws too instead of answering
// false.
TEST_F(WmiRegistryTest, FailedProviderCallRaisesTheWmiText) {
  registry_.SetActive(true);
  registry_.SetCurrentPath(kWindowsKey);
  fake_.World.Registry->FailCode = static_cast<std::int32_t>(0x80041003);
  try {
    registry_.ReadString("ProductName");
    FAIL() << "no exception";
  } catch (const TWmiException& error) {
    EXPECT_EQ(error.Code(), static_cast<std::int32_t>(0x80041003));
    EXPECT_EQ(error.Message(),
              "80041003: The current user does not have permission to perform the action.");
  }
  EXPECT_THROW(registry_.KeyExists("SOFTWARE"), TWmiException);
}

}  // namespace
}  // namespace quenlar
