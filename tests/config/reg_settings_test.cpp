/*
 * Tests the server's own registry settings: defaults when the key is missing, paired fallback of
 * the log values, the security flag, and the order in which the current server is chosen.
 */
#include "config/reg_settings.h"

#include "config/quenlar_server_settings.h"
#include "config_fixture.h"
#include "platform/registry/registry.h"
#include "platform/system/computer_name.h"

namespace quenlar {
namespace {

using RegSettingsTest = ConfigTest;

// Reading a missing key resets the record rather than keeping stale fields, so DataDir is emptied
// and the log values take 6 and 4000.
TEST_F(RegSettingsTest, AMissingKeyReadsAsDefaults) {
  TqsrRegSettingsRec record;
  record.DataDir = "stale";
  ReadRegSettings(record);
  EXPECT_EQ(record.DataDir, "");
  EXPECT_EQ(record.LogLevel, 6);
  EXPECT_EQ(record.LogLines, 4000);
  EXPECT_FALSE(ReadSecurityAccessCheck());
}

// Present strings are read, but LogLevel alone is not enough: without LogLines both log values
// take their defaults. WriteRegLogSettings writes the pair and leaves DataDir as it was.
TEST_F(RegSettingsTest, ValuesAreReadAndLogValuesFallBackTogether) {
  {
    TRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(kQuenlarServerKey, true));
    registry.WriteString("DataDir", "/srv/quenlar");
    registry.WriteString("JetDB", "/opt/quenlar/template.mdb");
    registry.WriteString("ProbeBin", "/opt/quenlar/skarvo");
    registry.WriteInteger("LogLevel", 3);
    registry.WriteInteger("SecurityAccessCheck", 1);
  }
  TqsrRegSettingsRec record;
  ReadRegSettings(record);
  EXPECT_EQ(record.DataDir, "/srv/quenlar");
  EXPECT_EQ(record.JetDB, "/opt/quenlar/template.mdb");
  EXPECT_EQ(record.ProbeBin, "/opt/quenlar/skarvo");
  EXPECT_EQ(record.LogLevel, 6);  // LogLines is missing, so both fall back
  EXPECT_EQ(record.LogLines, 4000);
  EXPECT_TRUE(ReadSecurityAccessCheck());

  record.LogLevel = 4;
  record.LogLines = 100;
  WriteRegLogSettings(record);
  TqsrRegSettingsRec reread;
  ReadRegSettings(reread);
  EXPECT_EQ(reread.LogLevel, 4);
  EXPECT_EQ(reread.LogLines, 100);
  EXPECT_EQ(reread.DataDir, "/srv/quenlar");
}

// Without any stored server the local computer name is used, then the legacy CurrentServer value.
// A value set through SetCurrentServer outranks both and persists, since a new instance reads it
// back.
TEST_F(RegSettingsTest, CurrentServerComesFromUserThenLegacyThenThisComputer) {
  TQuenlarServerSettings settings;
  EXPECT_EQ(settings.GetCurrentServer(), *GetLocalComputerName());
  {
    TRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(TQuenlarServerSettings::kLegacyKey, true));
    registry.WriteString("CurrentServer", "OLDSERVER");
  }
  EXPECT_EQ(settings.GetCurrentServer(), "OLDSERVER");
  settings.SetCurrentServer("NEWSERVER");
  EXPECT_EQ(settings.CurrentServer(), "NEWSERVER");
  EXPECT_EQ(TQuenlarServerSettings().GetCurrentServer(), "NEWSERVER");
}

// An explicitly set empty server stays empty instead of falling back to the legacy value.
TEST_F(RegSettingsTest, AnEmptyCurrentServerIsTheEmptyServerName) {
  {
    TRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(TQuenlarServerSettings::kLegacyKey, true));
    registry.WriteString("CurrentServer", "OLDSERVER");
  }
  TQuenlarServerSettings settings;
  settings.SetCurrentServer("");
  EXPECT_EQ(settings.GetCurrentServer(), "");
}

}  // namespace
}  // namespace quenlar
