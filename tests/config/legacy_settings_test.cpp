/*
 * Tests loading and saving TQuenlarServerSettings in the legacy registry key under the test's
 * machine root: required values, per-group fallbacks, error texts for unreachable servers, round
 * trips and the list files. It also tests TzsRegistry's multi-string reading and writing.
 */
#include "config/quenlar_server_settings.h"
#include "config/zs_registry.h"
#include "config_fixture.h"
#include "platform/system/computer_name.h"

namespace quenlar {
namespace {

class LegacySettingsTest : public ConfigTest {
 protected:
  // The values without fallback, so a load can succeed.
  void WriteRequiredLegacyValues() {
    TzsRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(TQuenlarServerSettings::kLegacyKey, true));
    registry.WriteInteger("Verbose", 1);
    registry.WriteString("DomainFile", DataPath("Domains.txt"));
    registry.WriteString("SuccessFile", "\\Ok.txt");
    registry.WriteString("DataFile", "\\Old.cmp");
    registry.WriteString("LogFile", "\\Old.log");
    registry.WriteString("SkarvoPath", DataPath("Skarvo.exe"));
    registry.WriteInteger("Threads", 25);
    registry.WriteFloat("ServerInfoInterval", 2.0);
    registry.WriteFloat("WorkStationInfoInterval", 0.25);
    registry.WriteFloat("SoftwareInfoInterval", 14.0);
    registry.WriteFloat("PingInfoInterval", 0.01);
    registry.WriteFloat("MaxRecordAge", 90.0);
  }
  // Opens the legacy key with creation allowed and writes one integer, which tests use to override
  // or mistype a value.
  void WriteLegacyValue(const std::string& name, std::int32_t value) {
    TzsRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(registry.OpenKey(TQuenlarServerSettings::kLegacyKey, true));
    registry.WriteInteger(name, value);
  }
};

// The Version group is written with the wrong type, so the whole group takes its defaults: Version
// 1.95 and ComputerListEnabled true despite the 0 written. The required values are read from their
// legacy names, and an empty server name loads locally.
TEST_F(LegacySettingsTest, RequiredValuesAndGroupFallbacks) {
  WriteRequiredLegacyValues();
  WriteLegacyValue("Version", 1);  // an integer where a double belongs: the group falls back
  WriteLegacyValue("ComputerListEnabled", 0);
  TQuenlarServerSettings settings;
  settings.LoadLegacySettings("");
  EXPECT_TRUE(settings.Verbose);
  EXPECT_EQ(settings.MaxThreads, 25);
  EXPECT_EQ(settings.ProbeExePath, DataPath("Skarvo.exe"));
  EXPECT_DOUBLE_EQ(settings.MachineInfoInterval, 2.0);
  EXPECT_DOUBLE_EQ(settings.UserInfoInterval, 0.25);
  EXPECT_DOUBLE_EQ(settings.DiscoveryInterval, 0.25);
  EXPECT_EQ(settings.MaxLogSize, 10);
  EXPECT_EQ(settings.MaxHardwareQueries, 1000);
  EXPECT_DOUBLE_EQ(settings.Version, 1.95);
  EXPECT_TRUE(settings.ComputerListEnabled);
  EXPECT_TRUE(settings.UseExcludeFile);
  EXPECT_EQ(settings.ProbeTimeOut, 90000);
  EXPECT_TRUE(settings.UseADSI);
  EXPECT_TRUE(settings.IPRanges.Empty());
  EXPECT_EQ(settings.LocalComputerName, *GetLocalComputerName());
  EXPECT_EQ(settings.ServiceExeFile, "Brathwick.EXE");
}

// A blank server name also loads locally, and a stored timeout of 0 becomes 60000 ms.
TEST_F(LegacySettingsTest, ProbeTimeOutZeroMeansSixtySeconds) {
  WriteRequiredLegacyValues();
  WriteLegacyValue("ProbeTimeOut", 0);
  TQuenlarServerSettings settings;
  settings.LoadLegacySettings("  ");
  EXPECT_EQ(settings.ProbeTimeOut, 60000);
}

// With no values at all the load throws; rfind at position 0 checks that the message starts with
// the quoted prefix.
TEST_F(LegacySettingsTest, AMissingRequiredNumberAbortsTheLoad) {
  TQuenlarServerSettings settings;
  try {
    settings.LoadLegacySettings("");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message().rfind("Could not load settings. \"", 0), 0u) << error.Message();
  }
}

// Load prefixes a bare server name with two backslashes and wraps the inner text in quotes. Save,
// given the UNC form, reports the same inner text under its own prefix, so both forms name
// "\\NOSUCHSERVER".
TEST_F(LegacySettingsTest, AnUnreachableServerReportsBothTexts) {
  TQuenlarServerSettings settings;
  try {
    settings.LoadLegacySettings("NOSUCHSERVER");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(),
              "Could not load settings. \"Could not load settings connection failed to "
              "\"\\\\NOSUCHSERVER\"\"");
  }
  try {
    settings.SaveLegacySettings("\\\\NOSUCHSERVER");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(),
              "SaveLegacySettings Exception : Could not load settings connection failed to "
              "\"\\\\NOSUCHSERVER\"");
  }
}

// Every field saved comes back, IP ranges keep their order, and the lists travel through their
// files, except Version, as noted below.
TEST_F(LegacySettingsTest, SavedLegacySettingsLoadBack) {
  TQuenlarServerSettings saved;
  saved.DomainFile = DataPath("Domains.txt");
  saved.ProbeExePath = DataPath("Skarvo.exe");
  saved.MaxThreads = 77;
  saved.MaxLogSize = 5;
  saved.Version = 3.0;  // the legacy form always stores 1.95
  saved.ProbeTimeOut = 45000;
  saved.UseADSI = false;
  saved.IPRangesEnable = true;
  saved.MaxRecordAge = 12.5;
  saved.IPRanges.Add("10.0.0.1-10.0.0.10");
  saved.IPRanges.Add("10.9.0.0");
  saved.Domains.Add("CORP");
  saved.ComputerIncludeExcludeList.Add("PC9");
  saved.SaveLegacySettings("");

  TQuenlarServerSettings loaded;
  loaded.LoadLegacySettings("");
  EXPECT_EQ(loaded.MaxThreads, 77);
  EXPECT_EQ(loaded.MaxLogSize, 5);
  EXPECT_DOUBLE_EQ(loaded.Version, 1.95);
  EXPECT_EQ(loaded.ProbeTimeOut, 45000);
  EXPECT_FALSE(loaded.UseADSI);
  EXPECT_TRUE(loaded.IPRangesEnable);
  EXPECT_DOUBLE_EQ(loaded.MaxRecordAge, 12.5);
  EXPECT_EQ(loaded.IPRanges.ToVector(), saved.IPRanges.ToVector());
  EXPECT_EQ(loaded.Domains.ToVector(), std::vector<std::string>{"CORP"});
  EXPECT_EQ(loaded.ComputerIncludeExcludeList.ToVector(), std::vector<std::string>{"PC9"});
}

// Domains are replaced by the two lines of the existing domain file, so "OLD" is gone.
TEST_F(LegacySettingsTest, AListWhoseFileIsMissingKeepsItsEntries) {
  WriteRequiredLegacyValues();
  WriteFile("Domains.txt", "CORP\r\nBRANCH\r\n");
  TQuenlarServerSettings settings;
  settings.ComputerIncludeExcludeList.Add("KEEP-ME");
  settings.Domains.Add("OLD");
  settings.LoadLegacySettings("");
  // No ComputerExcludeIncludeList.txt beside the probe: the list is left as it was.
  EXPECT_EQ(settings.ComputerIncludeExcludeList.ToVector(), std::vector<std::string>{"KEEP-ME"});
  EXPECT_EQ(settings.Domains.ToVector(), (std::vector<std::string>{"CORP", "BRANCH"}));
}

TEST_F(LegacySettingsTest, ThisComputerInUncFormSavesWithoutReachingItsShares) {
  // The lists' UNC paths go through the administrative share, which this computer does not
  // serve here: the paths do not exist, so the lists are skipped and the save succeeds.
  TQuenlarServerSettings saved;
  saved.MaxThreads = 12;
  saved.ComputerIncludeExcludeList.Add("PC1");
  ASSERT_NO_THROW(saved.SaveLegacySettings("\\\\" + *GetLocalComputerName()));
  TQuenlarServerSettings loaded;
  loaded.LoadLegacySettings("");
  EXPECT_EQ(loaded.MaxThreads, 12);
}

// Each test opens Software\Test, creating it, under its own machine root.
class MultiStringTest : public ConfigTest {
 protected:
  TzsRegistry registry_{TRootKey::LocalMachine};
  void SetUp() override { ASSERT_TRUE(registry_.OpenKey("Software\\Test", true)); }
};

// A value that is only the terminator clears the stale entry and reads as empty. Writing an empty
// middle entry puts a zero pair in the data, so reading stops after "a" and "b" is lost.
TEST_F(MultiStringTest, TerminatorOnlyReadsEmptyAndAnEmptyEntryEndsTheList) {
  registry_.WriteValue("Empty", TRegValue{TRegDataType::MultiString, {0}});
  TStringList list;
  list.Add("stale");
  registry_.ReadMultiString("Empty", list);
  EXPECT_TRUE(list.Empty());

  TStringList three;
  three.Add("a");
  three.Add("");
  three.Add("b");
  registry_.WriteMultiString("Three", three);
  registry_.ReadMultiString("Three", list);
  EXPECT_EQ(list.ToVector(), std::vector<std::string>{"a"});
}

// A value of another type and a missing value both raise rather than reading as an empty list.
TEST_F(MultiStringTest, WrongTypeOrMissingValueRaises) {
  registry_.WriteString("Text", "x");
  TStringList list;
  EXPECT_THROW(registry_.ReadMultiString("Text", list), ERegistryException);
  EXPECT_THROW(registry_.ReadMultiString("Missing", list), ERegistryException);
}

TEST_F(MultiStringTest, TooLongListRaisesAndWritesNothing) {
  TStringList fits;
  fits.Add(std::string(102396, 'x'));  // 102396 + terminator + final zero = 102398 bytes
  registry_.WriteMultiString("Fits", fits);
  EXPECT_EQ(registry_.GetDataSize("Fits"), 102398);

  // Two 60000-character entries need 120003 bytes, past the size shown to fit; the write fails
  // with this message and creates no value.
  TStringList big;
  big.Add(std::string(60000, 'a'));
  big.Add(std::string(60000, 'b'));
  try {
    registry_.WriteMultiString("Big", big);
    FAIL() << "no error";
  } catch (const ERegistryException& error) {
    EXPECT_EQ(error.Message(), "Failed to set data for : Big\r\nBuffer too small to hold data.");
  }
  EXPECT_FALSE(registry_.ValueExists("Big"));
}

}  // namespace
}  // namespace quenlar
