/*
 * Tests TQuenlarServerSettings reading and writing its INI file through the ConfigTest fixture,
 * whose WriteFile, DataPath and ReadFile all address the same file by name. Each test either
 * writes raw INI text and calls LoadSettings, or fills an object and calls SaveSettings, then
 * checks fields or file text. The cases cover missing and malformed files, values that fall back
 * to defaults, numbered list sections, full round trips, keeping unknown keys, and decimal
 * separators under a comma locale. SetDefaults is checked apart from loading. The error notifier
 * is set on the class, not on one object, so the test that installs one removes it again.
 */
#include <clocale>

#include "config/ini_file.h"
#include "config/quenlar_server_settings.h"
#include "config_fixture.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

using SettingsFileTest = ConfigTest;

// FAIL() runs only if LoadSettings returns normally. The message quotes the path exactly as it was
// passed in.
TEST_F(SettingsFileTest, MissingFileRaisesWithItsPath) {
  TQuenlarServerSettings settings;
  try {
    settings.LoadSettings(DataPath("qsr.ini"));
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Setting file not found : \"" + DataPath("qsr.ini") + "\"");
  }
}

// The path has no share part, yet it gives the same not-found message as an ordinary missing file.
// The path text comes back unchanged.
TEST_F(SettingsFileTest, AnUnresolvablePathIsAMissingFile) {
  // A UNC path without a share cannot be resolved; it reads as a file that is not there.
  const std::string path = "\\\\SOMEHOST";
  TQuenlarServerSettings settings;
  try {
    settings.LoadSettings(path);
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Setting file not found : \"" + path + "\"");
  }
}

// 4294967297 is 2^32+1 and -4294967296 is -2^32. A reader that wrapped them to 32 bits would get 1
// and 0. Here each value is rejected, and the fields take their defaults of 10 and 40.
TEST_F(SettingsFileTest, IntegersBeyondThe32BitRangeReadAsTheirDefaults) {
  WriteFile("qsr.ini", "[SectMain]\r\nMaxLogSize=4294967297\r\nMaxThreads=-4294967296\r\n");
  TQuenlarServerSettings settings;
  settings.LoadSettings(DataPath("qsr.ini"));
  EXPECT_EQ(settings.MaxLogSize, 10);
  EXPECT_EQ(settings.MaxThreads, 40);
}

// Verbose and Domains are set to stale values before the load, so the checks show that
// LoadSettings resets every field, not only the keys in the file. On success it returns true.
TEST_F(SettingsFileTest, EmptyMainSectionLoadsEveryDefault) {
  WriteFile("qsr.ini", "[SectMain]\r\n");
  TQuenlarServerSettings settings;
  settings.Verbose = true;
  settings.Domains.Add("stale");
  ASSERT_TRUE(settings.LoadSettings(DataPath("qsr.ini")));
  EXPECT_FALSE(settings.Verbose);
  EXPECT_EQ(settings.LogFile, "/Log.txt");
  EXPECT_EQ(settings.MaxLogSize, 10);
  EXPECT_EQ(settings.ShareName, "Probe$");
  EXPECT_EQ(settings.ServiceExeFile, "Brathwick.EXE");
  EXPECT_EQ(settings.DataFile, "/Probe.cmp");
  EXPECT_EQ(settings.ProbeExePath, "Skarvo.EXE");
  EXPECT_TRUE(settings.UseADSI);
  EXPECT_EQ(settings.PingTimeOutMS, 1200);
  EXPECT_EQ(settings.ProbeTimeOut, 60000);
  EXPECT_EQ(settings.MaxThreads, 40);
  EXPECT_DOUBLE_EQ(settings.Version, 1.95);
  EXPECT_DOUBLE_EQ(settings.PingInfoInterval, 5.0 / 1440);
  EXPECT_DOUBLE_EQ(settings.UserInfoInterval, 14.0 / 1440);
  EXPECT_DOUBLE_EQ(settings.DiscoveryInterval, 14.0 / 1440);
  EXPECT_DOUBLE_EQ(settings.MachineInfoInterval, 1.0);
  EXPECT_DOUBLE_EQ(settings.SoftwareInfoInterval, 7.0);
  EXPECT_DOUBLE_EQ(settings.MaxRecordAge, 0.0);
  EXPECT_EQ(settings.MaxSoftwareQueries, 1000);
  EXPECT_TRUE(settings.Domains.Empty());
  EXPECT_TRUE(settings.IPRanges.Empty());
  EXPECT_TRUE(settings.ComputerIncludeExcludeList.Empty());
}

TEST_F(SettingsFileTest, DiscoveryIntervalDefaultsToTheUserInterval) {
  WriteFile("qsr.ini", "[SectMain]\r\nUserInfoInterval=0.5\r\n");
  TQuenlarServerSettings settings;
  settings.LoadSettings(DataPath("qsr.ini"));
  EXPECT_DOUBLE_EQ(settings.DiscoveryInterval, 0.5);
}

// List entries are read as Name0, Name1 and so on, and reading stops at the first missing index.
// IPRanges2 is never reached after the gap at 1. The domains section has no index 0, so it yields
// nothing.
TEST_F(SettingsFileTest, AGapInAListHidesTheLaterEntries) {
  WriteFile("qsr.ini",
            "[SectMain]\r\n[IPRanges]\r\nIPRanges0=10.0.0.1-10.0.0.9\r\nIPRanges2=10.1.0.0\r\n"
            "[domains]\r\ndomains1=LATE\r\n");
  TQuenlarServerSettings settings;
  settings.LoadSettings(DataPath("qsr.ini"));
  ASSERT_EQ(settings.IPRanges.Count(), 1u);
  EXPECT_EQ(settings.IPRanges[0], "10.0.0.1-10.0.0.9");
  EXPECT_TRUE(settings.Domains.Empty());
}

// The values test the edges of storage. A description containing "=" and LDAP paths containing "="
// and "," must come back as whole values. The doubles include 1e-7 and a 15-digit number, to test
// precision at both ends of the range.
TEST_F(SettingsFileTest, SavedSettingsLoadBackIdentical) {
  TQuenlarServerSettings saved;
  saved.Verbose = true;
  saved.LogFile = "\\Other.txt";
  saved.MaxLogSize = 55;
  saved.ServiceDescription = "Desc with = sign";
  saved.LocalComputerName = "SERVER01";
  saved.Version = 2.5;
  saved.UseADSI = false;
  saved.PingTimeOutMS = 4000;
  saved.PingRetry = 3;
  saved.ProbeTimeOut = 120000;
  saved.MaxThreads = 150;
  saved.ComputerListEnabled = true;
  saved.UseExcludeFile = true;
  saved.IPRangesEnable = true;
  saved.IPRangesInclude = true;
  saved.AddFailedComputers = true;
  saved.PingInfoInterval = 1.0 / 3.0;
  saved.UserInfoInterval = 2.0 / 7.0;
  saved.MachineInfoInterval = 1e-7;
  saved.SoftwareInfoInterval = 123456.789012345;
  saved.DiscoveryInterval = 0.1;
  saved.RandomisePercent = 33;
  saved.MaxRecordAge = 30;
  saved.MaxUserQueries = 1;
  saved.MaxHardwareQueries = 2;
  saved.MaxSoftwareQueries = 3;
  for (auto name : {"CORP", "WinNT://LAB", "LDAP://OU=x,DC=corp"}) saved.Domains.Add(name);
  saved.IPRanges.Add("192.168.0.1-192.168.0.255");
  saved.ComputerIncludeExcludeList.Add("PC1");
  saved.ComputerIncludeExcludeList.Add("PC2");
  saved.SaveSettings(DataPath("qsr.ini"));

  TQuenlarServerSettings loaded;
  loaded.LoadSettings(DataPath("qsr.ini"));
  EXPECT_EQ(loaded.Verbose, saved.Verbose);
  EXPECT_EQ(loaded.LogFile, saved.LogFile);
  EXPECT_EQ(loaded.MaxLogSize, saved.MaxLogSize);
  EXPECT_EQ(loaded.ServiceDescription, saved.ServiceDescription);
  EXPECT_EQ(loaded.LocalComputerName, saved.LocalComputerName);
  EXPECT_EQ(loaded.UseADSI, saved.UseADSI);
  EXPECT_EQ(loaded.PingTimeOutMS, saved.PingTimeOutMS);
  EXPECT_EQ(loaded.PingRetry, saved.PingRetry);
  EXPECT_EQ(loaded.ProbeTimeOut, saved.ProbeTimeOut);
  EXPECT_EQ(loaded.MaxThreads, saved.MaxThreads);
  EXPECT_EQ(loaded.ComputerListEnabled, saved.ComputerListEnabled);
  EXPECT_EQ(loaded.UseExcludeFile, saved.UseExcludeFile);
  EXPECT_EQ(loaded.IPRangesEnable, saved.IPRangesEnable);
  EXPECT_EQ(loaded.IPRangesInclude, saved.IPRangesInclude);
  EXPECT_EQ(loaded.AddFailedComputers, saved.AddFailedComputers);
  EXPECT_EQ(loaded.RandomisePercent, saved.RandomisePercent);
  EXPECT_EQ(loaded.MaxUserQueries, saved.MaxUserQueries);
  EXPECT_EQ(loaded.MaxHardwareQueries, saved.MaxHardwareQueries);
  EXPECT_EQ(loaded.MaxSoftwareQueries, saved.MaxSoftwareQueries);
  // Doubles survive to 15 significant digits.
  const std::pair<double, double> doubles[] = {
      {loaded.Version, saved.Version},
      {loaded.PingInfoInterval, saved.PingInfoInterval},
      {loaded.UserInfoInterval, saved.UserInfoInterval},
      {loaded.MachineInfoInterval, saved.MachineInfoInterval},
      {loaded.SoftwareInfoInterval, saved.SoftwareInfoInterval},
      {loaded.DiscoveryInterval, saved.DiscoveryInterval},
      {loaded.MaxRecordAge, saved.MaxRecordAge}};
  // Each double is checked twice: its 15-digit text must match, and its value must lie within a
  // relative error of 1e-14.
  for (const auto& [got, want] : doubles) {
    EXPECT_EQ(FloatToStrG(got, 15), FloatToStrG(want, 15));
    EXPECT_NEAR(got, want, std::abs(want) * 1e-14);
  }
  EXPECT_EQ(loaded.Domains.ToVector(), saved.Domains.ToVector());
  EXPECT_EQ(loaded.IPRanges.ToVector(), saved.IPRanges.ToVector());
  EXPECT_EQ(loaded.ComputerIncludeExcludeList.ToVector(),
            saved.ComputerIncludeExcludeList.ToVector());
  // The domain list is also kept as a text file beside the settings.
  EXPECT_EQ(ReadFile("Domains.txt"), "CORP\r\nWinNT://LAB\r\nLDAP://OU=x,DC=corp\r\n");
}

// SectMain's FutureKey and the whole Vendor section are not settings fields, but the save keeps
// them. The list is rewritten from index 0: after B is deleted, C moves from Domains2 to Domains1,
// and Domains2 is gone.
TEST_F(SettingsFileTest, SavingKeepsUnknownSectionsAndShrinksLists) {
  WriteFile("qsr.ini",
            "[SectMain]\r\nFutureKey=7\r\n[Domains]\r\nDomains0=A\r\nDomains1=B\r\nDomains2=C\r\n"
            "[Vendor]\r\nKeep=yes\r\n");
  TQuenlarServerSettings settings;
  settings.LoadSettings(DataPath("qsr.ini"));
  settings.Domains.Delete(1);
  settings.SaveSettings(DataPath("qsr.ini"));
  TMemIniFile ini(DataPath("qsr.ini"));
  EXPECT_EQ(ini.ReadString("SectMain", "FutureKey", ""), "7");
  EXPECT_EQ(ini.ReadString("Vendor", "Keep", ""), "yes");
  EXPECT_EQ(ini.ReadSection("Domains"), (std::vector<std::string>{"Domains0", "Domains1"}));
  EXPECT_EQ(ini.ReadString("Domains", "Domains1", ""), "C");
}

// The string that setlocale returns can be overwritten by the next call, so it is copied before
// the locale is switched. The test is skipped where the locale is missing.
TEST_F(SettingsFileTest, DoublesAreWrittenWithAPointUnderACommaLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  std::string savedLocale = previous ? previous : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
  }
  TQuenlarServerSettings settings;
  settings.MachineInfoInterval = 0.5;
  settings.SaveSettings(DataPath("qsr.ini"));
  TQuenlarServerSettings loaded;
  loaded.LoadSettings(DataPath("qsr.ini"));
  // The locale is restored before any expectation runs, so a failed check cannot leave later tests
  // under the comma locale.
  std::setlocale(LC_NUMERIC, savedLocale.c_str());
  EXPECT_NE(ReadFile("qsr.ini").find("MachineInfoInterval=0.5\r\n"), std::string::npos);
  EXPECT_DOUBLE_EQ(loaded.MachineInfoInterval, 0.5);
}

// "0,25" is accepted with a comma and gives 0.25. "x" does not parse, so SoftwareInfoInterval
// keeps its default of 7.0.
TEST_F(SettingsFileTest, DoublesAreReadWithPointOrComma) {
  WriteFile("qsr.ini",
            "[SectMain]\r\nMachineInfoInterval=0,25\r\nUserInfoInterval=0.75\r\n"
            "SoftwareInfoInterval=x\r\n");
  TQuenlarServerSettings settings;
  settings.LoadSettings(DataPath("qsr.ini"));
  EXPECT_DOUBLE_EQ(settings.MachineInfoInterval, 0.25);
  EXPECT_DOUBLE_EQ(settings.UserInfoInterval, 0.75);
  EXPECT_DOUBLE_EQ(settings.SoftwareInfoInterval, 7.0);
}

TEST_F(SettingsFileTest, AMalformedFileIsReportedAndLeftAlone) {
  const std::string broken = "[SectMain]\r\nVerbose=1\r\ngarbage line\r\n";
  WriteFile("qsr.ini", broken);
  std::string shown;
  TQuenlarServerSettings::SetErrorNotifier([&](const std::string& text) { shown = text; });
  TQuenlarServerSettings settings;
  EXPECT_THROW(settings.LoadSettings(DataPath("qsr.ini")), EIniFileError);
  EXPECT_NE(shown.find("line 3"), std::string::npos) << shown;
  // The lambda captures the local shown by reference, so it is cleared before the test ends.
  // SaveSettings must then throw as well and leave the broken bytes as they were.
  TQuenlarServerSettings::SetErrorNotifier(nullptr);
  EXPECT_THROW(settings.SaveSettings(DataPath("qsr.ini")), EIniFileError);
  EXPECT_EQ(ReadFile("qsr.ini"), broken);
}

// Unlike LoadSettings, which clears Domains, SetDefaults keeps PingRetry, RandomisePercent and
// Domains. It empties IPRanges and the include/exclude list, and resets the other fields, such as
// MaxThreads to 40.
TEST_F(SettingsFileTest, SetDefaultsKeepsRetryRandomiseAndDomains) {
  TQuenlarServerSettings settings;
  settings.PingRetry = 4;
  settings.RandomisePercent = 50;
  settings.Domains.Add("CORP");
  settings.IPRanges.Add("10.0.0.1");
  settings.ComputerIncludeExcludeList.Add("PC");
  settings.MaxThreads = 99;
  settings.DiscoveryInterval = 3;
  settings.SetDefaults();
  EXPECT_EQ(settings.PingRetry, 4);
  EXPECT_EQ(settings.RandomisePercent, 50);
  EXPECT_EQ(settings.Domains.Count(), 1u);
  EXPECT_TRUE(settings.IPRanges.Empty());
  EXPECT_TRUE(settings.ComputerIncludeExcludeList.Empty());
  EXPECT_EQ(settings.MaxThreads, 40);
  EXPECT_DOUBLE_EQ(settings.DiscoveryInterval, 14.0 / 1440);
}

}  // namespace
}  // namespace quenlar
