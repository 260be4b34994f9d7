// The demo network under data/ is the generator's output for fixed options; these tests keep
// the committed files loadable and in step with the generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "lab/lab_loader.h"
#include "lab/lab_writer.h"
#include "labgen/lab_generator.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

// The committed demo lab folder, whose path the build defines.
const std::filesystem::path kDemo = QUENLAR_DEMO_LAB_DIR;

// Binary mode keeps line endings byte for byte; a file that cannot be opened reads as empty text.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  std::stringstream text;
  text << stream.rdbuf();
  return text.str();
}

// The demo must load with at least one offline host, one virtual cluster server, one virtual model
// and one host with chassis type 9 or 10.
TEST(DemoLab, LoadsWithEveryKindOfMachine) {
  TLab lab = LoadLab(kDemo);
  EXPECT_EQ(lab.Hosts().size(), 12u);
  ASSERT_EQ(lab.Domains().size(), 2u);
  EXPECT_NE(lab.FindDomain("DEMO"), nullptr);
  const auto& hosts = lab.Hosts();
  auto any = [&](auto predicate) { return std::any_of(hosts.begin(), hosts.end(), predicate); };
  EXPECT_TRUE(any([](const TLabHost& h) { return !h.online; }));
  EXPECT_TRUE(any([](const TLabHost& h) { return h.cluster.isVirtual; }));
  EXPECT_TRUE(
      any([](const TLabHost& h) { return h.hardware.model.find("Virtual") != std::string::npos; }));
  EXPECT_TRUE(any([](const TLabHost& h) {
    return std::find(h.hardware.chassis.begin(), h.hardware.chassis.end(), 9) !=
               h.hardware.chassis.end() ||
           std::find(h.hardware.chassis.begin(), h.hardware.chassis.end(), 10) !=
               h.hardware.chassis.end();
  }));
}

TEST(DemoLab, MatchesTheGeneratorOutputForItsOptions) {
  // These options must match those the demo was made with; a change here or in the generator fails
  // every comparison until data/demo/lab is regenerated.
  TLabGeneratorOptions options;
  options.hosts = 12;
  options.domains = 2;
  options.seed = 7;
  options.domainNames = {"DEMO", "BRANCH"};
  TGeneratedLab lab = GenerateLab(options);
  for (const TLabHost& host : lab.hosts) {
    EXPECT_EQ(ReadText(kDemo / "hosts" / (host.name + ".ini")), LabHostText(host))
        << host.name << ": regenerate data/demo/lab with quenlar-labgen";
  }
  for (const TLabDomain& domain : lab.domains) {
    EXPECT_EQ(ReadText(kDemo / "domains" / (domain.name + ".ini")), LabDomainText(domain));
  }
  TTempDir written;
  // lab.ini and the LDIF files come only from writing the whole lab, so it is written to a
  // temporary folder and compared file by file.
  WriteGeneratedLab(written.Path(), lab, options);
  EXPECT_EQ(ReadText(kDemo / "lab.ini"), ReadText(written.Path() / "lab.ini"));
  for (const TLabDomain& domain : lab.domains) {
    std::string ldif = domain.name + ".ldif";
    EXPECT_EQ(ReadText(kDemo / "domains" / ldif), ReadText(written.Path() / "domains" / ldif))
        << ldif << ": regenerate data/demo/lab with quenlar-labgen";
    // Guards against both sides being empty because the file is missing.
    EXPECT_FALSE(ReadText(kDemo / "domains" / ldif).empty());
  }
  // The home domain is read back from the committed lab.ini.
  EXPECT_EQ(LoadLab(kDemo).HomeDomain(), "DEMO");
}

}  // namespace
}  // namespace quenlar
