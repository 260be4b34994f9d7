/*
 * Checks TWmiConnection and TWmiCredentials against the fake WMI backend, which records every
 * connect call and counts the services objects alive. An open connection passes its machine,
 * namespace, credentials and options to the backend, each cut to 254 UTF-16 units. It drops its
 * services object whenever one of those settings changes to a new value, including edits made
 * through GetCredentials. Credentials report each real change through one change callback. A
 * refused connect raises TWmiException with the system's text and leaves the connection closed.
 */
#include <gtest/gtest.h>

#include <thread>

#include "collect/wmi/wmi_connection.h"
#include "collect/wmi/wmi_exception.h"
#include "collect/wmi/wmi_thread.h"
#include "fake_wmi.h"

namespace quenlar {
namespace {

using testing::TFakeWmiFactory;

class WmiConnectionTest : public ::testing::Test {
 protected:
  // Declared before the connection, so it is built first and destroyed last; the connection
  // releases its services object while the fake backend still exists.
  TFakeWmiFactory fake_;
  TWmiConnection connection_;
};

TEST_F(WmiConnectionTest, OpensWithTheDefaultNamespaceAndCloses) {
  EXPECT_EQ(connection_.NameSpace(), "root\\cimv2");
  EXPECT_FALSE(connection_.Connected());
  connection_.Open();
  EXPECT_TRUE(connection_.Connected());
  ASSERT_EQ(fake_.World.Connects.size(), 1u);
  EXPECT_EQ(fake_.World.Connects[0].MachineName, "");
  EXPECT_EQ(fake_.World.Connects[0].NameSpace, "root\\cimv2");
  // LiveServices is 1 after Open and 0 after Close, which proves that Close releases the services
  // object rather than only marking the connection closed.
  EXPECT_EQ(fake_.World.LiveServices, 1);
  connection_.Open();  // already open: no second connection
  EXPECT_EQ(fake_.World.Connects.size(), 1u);
  connection_.Close();
  EXPECT_FALSE(connection_.Connected());
  EXPECT_EQ(fake_.World.LiveServices, 0);
}

TEST_F(WmiConnectionTest, PassesCredentialsAndOptions) {
  connection_.SetMachineName("\\\\SERVER1");
  TWmiCredentials& credentials = connection_.GetCredentials();
  credentials.SetUserName("DOMAIN\\admin");
  credentials.SetPassword("secret");
  credentials.SetLocale("MS_409");
  credentials.SetAuthority("kerberos:DOMAIN\\SERVER1");
  // Options keep the order they were added in, and a value that itself contains '=' passes through
  // whole.
  credentials.AddOption("__ProviderArchitecture", "64");
  credentials.AddOption("Mode", "a=b");
  connection_.Open();
  const TWmiConnectParams& params = fake_.World.Connects.at(0);
  EXPECT_EQ(params.MachineName, "\\\\SERVER1");
  EXPECT_EQ(params.UserName, "DOMAIN\\admin");
  EXPECT_EQ(params.Password, "secret");
  EXPECT_EQ(params.Locale, "MS_409");
  EXPECT_EQ(params.Authority, "kerberos:DOMAIN\\SERVER1");
  const std::vector<std::pair<std::string, std::string>> options = {
      {"__ProviderArchitecture", "64"}, {"Mode", "a=b"}};
  EXPECT_EQ(params.Options, options);
}

// The limit is 254 units per field: the 300-character machine name and the 260-character namespace
// lose their tails, and the 255-character user name loses one character.
TEST_F(WmiConnectionTest, CutsLongNamesTo254Characters) {
  const std::string longName(300, 'n');
  connection_.SetMachineName(longName);
  connection_.SetNameSpace(std::string(260, 's'));
  connection_.GetCredentials().SetUserName(std::string(255, 'u'));
  // 300 two-byte characters: cut by characters, not bytes.
  std::string password;
  for (int i = 0; i < 300; ++i) password += "\xC3\xA9";
  connection_.GetCredentials().SetPassword(password);
  connection_.Open();
  const TWmiConnectParams& params = fake_.World.Connects.at(0);
  EXPECT_EQ(params.MachineName, std::string(254, 'n'));
  EXPECT_EQ(params.NameSpace, std::string(254, 's'));
  EXPECT_EQ(params.UserName, std::string(254, 'u'));
  // 254 characters of two bytes each are 508 bytes, so the cut lands on a character boundary.
  EXPECT_EQ(params.Password, password.substr(0, 508));
  EXPECT_EQ(connection_.MachineName(), longName);  // the component keeps what it was given
}

// The clef takes four UTF-8 bytes and two UTF-16 units, so "a" plus the clef is 3 units. With a
// limit of 2 the pair is dropped whole instead of split; with a limit of 3 it fits.
TEST(CutToWideLength, CountsSurrogatePairsAsTwoUnits) {
  const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E
  EXPECT_EQ(CutToWideLength("a" + clef, 2), "a");
  EXPECT_EQ(CutToWideLength("a" + clef, 3), "a" + clef);
  EXPECT_EQ(CutToWideLength("abc", 254), "abc");
}

// Each change of where or as whom to connect drops the connection.
struct TChange {
  const char* what;
  // A plain function pointer; the captureless lambdas in the case list convert to it.
  void (*apply)(TWmiConnection&);
};

class WmiConnectionChangeTest : public ::testing::TestWithParam<TChange> {
 protected:
  TFakeWmiFactory fake_;
};

// LiveServices back at 0 shows that the services object was released, not merely flagged as
// disconnected.
TEST_P(WmiConnectionChangeTest, Deactivates) {
  TWmiConnection connection;
  connection.Open();
  GetParam().apply(connection);
  EXPECT_FALSE(connection.Connected()) << GetParam().what;
  EXPECT_EQ(fake_.World.LiveServices, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WmiConnectionChangeTest,
    ::testing::Values(
        TChange{"machine", [](TWmiConnection& c) { c.SetMachineName("OTHER"); }},
        TChange{"namespace", [](TWmiConnection& c) { c.SetNameSpace("root\\default"); }},
        TChange{"user", [](TWmiConnection& c) { c.GetCredentials().SetUserName("u"); }},
        TChange{"password", [](TWmiConnection& c) { c.GetCredentials().SetPassword("p"); }},
        TChange{"locale", [](TWmiConnection& c) { c.GetCredentials().SetLocale("MS_407"); }},
        TChange{"authority",
                [](TWmiConnection& c) { c.GetCredentials().SetAuthority("ntlmdomain:D"); }},
        TChange{"option", [](TWmiConnection& c) { c.GetCredentials().AddOption("a", "1"); }}));

// Setting each value to what it already holds, including the namespace it started with, does not
// count as a change.
TEST_F(WmiConnectionTest, SettingTheSameValuesKeepsTheConnection) {
  connection_.SetMachineName("HOST");
  connection_.GetCredentials().SetUserName("user");
  connection_.Open();
  connection_.SetMachineName("HOST");
  connection_.SetNameSpace("root\\cimv2");
  connection_.GetCredentials().SetUserName("user");
  connection_.GetCredentials().SetPassword("");
  EXPECT_TRUE(connection_.Connected());
}

// Three notifications: the first user name, the password and the first option list. Each repeat of
// an unchanged value adds nothing.
TEST(WmiCredentials, NotifiesOnlyOnChange) {
  TWmiCredentials credentials;
  int changes = 0;
  credentials.SetOnChange([&] { ++changes; });
  credentials.SetUserName("a");
  credentials.SetUserName("a");
  credentials.SetPassword("b");
  TStringList options;
  options.Add("x=1");
  credentials.SetOptions(options);
  credentials.SetOptions(options);
  EXPECT_EQ(changes, 3);

  TWmiCredentials copy;
  int copyChanges = 0;
  copy.SetOnChange([&] { ++copyChanges; });
  // Assign copies the values but not the listener. The first call changes the copy's values and
  // notifies the copy once; the second finds nothing new.
  copy.Assign(credentials);
  copy.Assign(credentials);
  EXPECT_EQ(copyChanges, 1);
  EXPECT_EQ(copy.UserName(), "a");
  EXPECT_EQ(copy.Password(), "b");
  // Text() ends each option line with "\r\n".
  EXPECT_EQ(copy.Options().Text(), "x=1\r\n");
  EXPECT_EQ(changes, 3);  // the source's listener stays its own
}

TEST(WmiCredentials, OptionLinesBecomeNamedValues) {
  TWmiCredentials credentials;
  TStringList options;
  // Each line is split at its first '='. "b=x=y" keeps "x=y" as its value, a bare name gets an
  // empty value, and a line with an empty name is dropped.
  options.SetText("a=1\nflag\n=orphan\nb=x=y\n");
  credentials.SetOptions(options);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a", "1"}, {"flag", ""}, {"b", "x=y"}};
  EXPECT_EQ(credentials.NamedValues(), expected);
}

TEST_F(WmiConnectionTest, RefusedConnectionRaisesWithTheSystemText) {
  fake_.World.ConnectFailCode = static_cast<std::int32_t>(0x800706BA);
  connection_.SetMachineName("FARAWAY");
  try {
    connection_.Open();
    FAIL() << "no exception";
  } catch (const TWmiException& error) {
    EXPECT_EQ(error.Code(), static_cast<std::int32_t>(0x800706BA));
    EXPECT_EQ(error.Message(), "800706BA: The RPC server is unavailable.");
  }
  // The refused connect leaves nothing open.
  EXPECT_FALSE(connection_.Connected());
}

TEST_F(WmiConnectionTest, ConnectingMarksTheThreadSetUp) {
  // The start values are the opposite of the expected ones, so the checks fail unless the worker
  // really wrote both.
  bool before = true;
  bool after = false;
  std::thread worker([&] {
    // Both reads happen on the worker itself: a fresh thread starts out not set up, and opening a
    // connection there marks it as set up.
    before = WmiThreadIsSetUp();
    TWmiConnection connection;
    connection.Open();
    after = WmiThreadIsSetUp();
  });
  worker.join();
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
}

}  // namespace
}  // namespace quenlar
