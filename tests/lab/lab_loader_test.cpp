/*
 * Tests LoadLab against the fixture lab. The fixture must load with its values parsed, and copies
 * with one file edited must fail with an ELabError naming the file, line, field and problem.
 * Host-file faults come from one text replacement in PC1's file, and cross-file faults from
 * overwriting a whole file. Path faults come from appending sections that point at links and
 * folders inside and outside the lab. Each case builds its own fixture, except the path cases:
 * they share one so the links made before their loop stay in place.
 */
#include "lab/lab_loader.h"
#include "lab/lab_writer.h"

#include <gtest/gtest.h>

#include "lab/lab_error.h"
#include "lab/lab_text.h"
#include "lab_fixture.h"

namespace quenlar {
namespace {

// Replaces only the first occurrence. A pattern that is not found records a failure and returns
// the text unchanged, so that case then also reports that the lab loaded.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(LabLoader, LoadsTheFixture) {
  TLabFixture fixture;
  TLab lab = LoadLab(fixture.Dir());
  ASSERT_EQ(lab.Hosts().size(), 2u);
  // Lookups ignore case: pc1 finds PC1, and demo finds DEMO further down.
  const TLabHost* pc1 = lab.FindHost("pc1");
  ASSERT_NE(pc1, nullptr);
  EXPECT_EQ(pc1->name, "PC1");
  EXPECT_EQ(pc1->address, 0x7F010002u);
  EXPECT_EQ(pc1->mac, 0x001A2B3C4D5Eull);
  EXPECT_EQ(pc1->server.type, 0x19003u);
  EXPECT_EQ(pc1->server.comment, "Domain controller");
  EXPECT_EQ(pc1->hardware.chassis, (std::vector<int>{2, 10}));
  ASSERT_EQ(pc1->software.size(), 1u);
  EXPECT_EQ(pc1->software[0].name, "  Blank Edged  ");  // quotes keep the blanks
  EXPECT_EQ(pc1->software[0].view, 32);                 // the native view of an x86 host
  ASSERT_EQ(pc1->services.size(), 1u);
  EXPECT_EQ(pc1->services[0].displayName, "Spooler");
  EXPECT_EQ(pc1->services[0].state, TLabServiceState::Running);
  EXPECT_EQ(lab.FindHostByAddress("127.1.0.3"), lab.FindHost("PC2"));
  EXPECT_FALSE(lab.FindHost("PC2")->online);
  EXPECT_EQ(lab.FindHost("PC3"), nullptr);
  EXPECT_EQ(lab.FindHostByAddress("127.1.0.9"), nullptr);
  const TLabDomain* demo = lab.FindDomain("demo");
  ASSERT_NE(demo, nullptr);
  // Members are not written in the domain file; they come from the hosts whose domain is DEMO.
  EXPECT_EQ(demo->members, (std::vector<std::string>{"PC1", "PC2"}));
  ASSERT_EQ(demo->accounts.size(), 1u);
  EXPECT_EQ(demo->accounts[0].fullName, "John Doe");
}

struct TBadHostCase {
  const char* what;
  std::string from, to;  // replaced in PC1's file
  int line;
  const char* field;
  const char* problem;
};

TEST(LabLoader, AProcessorsFeatureSetIsReadAndWrittenBack) {
  TLabFixture fixture;
  // PC2 gets two processors, and only the first sets feature_set.
  fixture.Write("hosts/PC2.ini", FixtureHost2() +
                                     "\n[Processor.0]\nname = Pentium II\nmhz = 400\n"
                                     "feature_set = 0x3FFF\n\n[Processor.1]\nname = Pentium II\n");
  TLab lab = LoadLab(fixture.Dir());
  const TLabHost* host = lab.FindHost("PC2");
  ASSERT_NE(host, nullptr);
  ASSERT_EQ(host->processors.size(), 2u);
  EXPECT_EQ(host->processors[0].featureSet, 0x3FFFu);
  // Processor.1 has no feature_set key, so it takes the default.
  EXPECT_EQ(host->processors[1].featureSet, kLabDefaultFeatureSet);
  const std::string text = LabHostText(*host);
  // The feature set is written back as eight hex digits, and Processor.1's default is expected to
  // be left out of the text.
  EXPECT_NE(text.find("mhz = 400\nfeature_set = 0x00003FFF\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("feature_set", text.find("[Processor.1]")), std::string::npos);
}

TEST(LabLoader, RefusesMalformedHostFilesNamingFileLineAndField) {
  // 1 << 20 is 1048576 characters, used for one over-long line.
  const std::string megabyte(1 << 20, 'x');
  const TBadHostCase cases[] = {
      {"address outside loopback", "address = 127.1.0.2\nonline", "address = 10.0.0.1\nonline", 4,
       "[Host] address", "not a lab address"},
      {"this computer's address", "address = 127.1.0.2\nonline", "address = 127.0.0.1\nonline", 4,
       "[Host] address", "not a lab address"},
      {"name with dots and slashes", "name = PC1", "name = ../PC1", 2, "[Host] name",
       "not a computer name"},
      {"megabyte line", "comment = Domain controller", "comment = " + megabyte, 13,
       "[Server] comment", "line longer than"},
      {"text over the value limit", "comment = Domain controller",
       "comment = " + std::string(300, 'c'), 13, "[Server] comment", "longer than 256"},
      {"control character", "comment = Domain controller", "comment = Domain\x07", 13,
       "[Server] comment", "control character"},
      {"invalid UTF-8", "comment = Domain controller", "comment = \xC3(", 13, "[Server] comment",
       "invalid UTF-8"},
      {"number expected", "memory_mb = 2048", "memory_mb = lots", 16, "[Hardware] memory_mb",
       "not a whole number"},
      {"more memory than Windows addresses", "memory_mb = 2048", "memory_mb = 2097153", 16,
       "[Hardware] memory_mb", "outside"},
      {"number out of range", "memory_mb = 2048", "memory_mb = -1", 16, "[Hardware] memory_mb",
       "outside"},
      {"bad flag", "online = yes", "online = maybe", 5, "[Host] online", "not yes or no"},
      {"bad choice", "architecture = x86", "architecture = arm", 17, "[Hardware] architecture",
       "not one of"},
      {"bad MAC", "mac = 00:1A:2B:3C:4D:5E\n\n[Server]", "mac = 00-1A-2B-3C-4D-5E\n\n[Server]", 6,
       "[Host] mac", "not a MAC"},
      {"key given twice", "version_minor = 2", "version_minor = 2\nversion_minor = 3", 12,
       "[Server] version_minor", "given twice"},
      {"unknown key", "version_minor = 2", "version_minor = 2\nflavour = odd", 12,
       "[Server] flavour", "unknown key"},
      {"unknown section", "[Hardware]", "[Hardwear]", 15, "[Hardwear]", "unknown section"},
      {"section twice", "[Adapter.0]", "[Adapter.0]\n[Adapter.0]", 21, "[Adapter.0]",
       "section given twice"},
      {"index out of range", "[Adapter.0]", "[Adapter.16]", 20, "[Adapter.16]", "suffix"},
      {"unsafe service name", "[Service.Spooler]", "[Service.../../etc]", 29, "[Service.../../etc]",
       "unsafe name"},
      {"64-bit view on x86", "name = \"  Blank Edged  \"", "name = A\nview = 64", 28,
       "[Software] view", "64-bit view"},
      {"entry outside a section", "[Host]\n", "stray = 1\n[Host]\n", 1, "stray",
       "before the first section"},
      {"adapter gateway outside loopback", "gateway = 127.1.0.1", "gateway = 192.168.1.1", 23,
       "[Adapter.0] gateway", "outside 127.0.0.0/8"},
      {"host address on no adapter", "address = 127.1.0.2\nmask", "address = 127.1.0.9\nmask", 4,
       "[Host] address", "no adapter holds"},
      {"free space above size", "[Service.Spooler]",
       "[Disk.0]\nletter = C:\nsize_mb = 10\nfree_mb = 20\n[Service.Spooler]", 32,
       "[Disk.0] free_mb", "larger than size_mb"},
      {"name not matching the file", "name = PC1", "name = PC9", 2, "[Host] name",
       "does not match the file name"},
  };
  for (const TBadHostCase& c : cases) {
    SCOPED_TRACE(c.what);
    TLabFixture fixture;
    // Each case gets a fresh fixture, so an edit never carries over to the next case.
    fixture.Write("hosts/PC1.ini", Replace(kFixtureHost1, c.from, c.to));
    try {
      LoadLab(fixture.Dir());
      ADD_FAILURE() << "loaded";
    } catch (const ELabError& error) {
      EXPECT_EQ(error.File().filename(), "PC1.ini") << error.Message();
      EXPECT_EQ(error.Line(), c.line) << error.Message();
      EXPECT_EQ(error.Field(), c.field) << error.Message();
      EXPECT_NE(error.Message().find(c.problem), std::string::npos) << error.Message();
      EXPECT_LT(error.Message().size(), 1000u);  // a hostile value is never echoed whole
      EXPECT_STREQ(error.ClassName(), "ELabError");
    }
  }
}

struct TBadLabCase {
  const char* what;
  const char* file;
  std::string text;
  const char* failingFile;
  int line;
  const char* field;
  const char* problem;
};

TEST(LabLoader, RefusesFaultsAcrossFiles) {
  const TBadLabCase cases[] = {
      {"duplicate address", "hosts/PC2.ini", FixtureHost2("127.1.0.2"), "PC2.ini", 4,
       "[Host] address", "also the address of PC1"},
      {"unknown domain", "hosts/PC2.ini",
       Replace(FixtureHost2(), "domain = DEMO", "domain = OTHER"), "PC2.ini", 3, "[Host] domain",
       "not a domain"},
      {"cluster node not in the lab", "hosts/PC2.ini",
       FixtureHost2() + "[Cluster]\nname = CLU\nnodes = PC2, PC7\n", "PC2.ini", 14,
       "[Cluster] nodes", "PC7 is not a host"},
      {"controller outside the domain", "domains/DEMO.ini",
       "[Domain]\nname = DEMO\ncontroller = PC5\n", "DEMO.ini", 3, "[Domain] controller",
       "not a host of the domain"},
      {"account in an unknown group", "domains/DEMO.ini",
       "[Domain]\nname = DEMO\n[Account.x]\ngroups = Nobody\n", "DEMO.ini", 4, "[Account.x] groups",
       "not a group"},
      {"wrong format version", "lab.ini", "[Lab]\nformat = 2\n", "lab.ini", 2, "[Lab] format",
       "outside"},
      {"stray file among hosts", "hosts/notes.txt", "hello", "notes.txt", 0, "",
       "unexpected entry"},
      {"home domain not in the lab", "lab.ini", "[Lab]\nformat = 1\n\nhome_domain = OTHER\n",
       "lab.ini", 4, "[Lab] home_domain", "OTHER is not a domain or workgroup of the lab"},
      {"home domain naming a host", "lab.ini", "[Lab]\nformat = 1\nhome_domain = PC1\n", "lab.ini",
       3, "[Lab] home_domain", "not a domain"},
      {"home domain that is no name", "lab.ini", "[Lab]\nhome_domain = ../DEMO\nformat = 1\n",
       "lab.ini", 2, "[Lab] home_domain", "not a domain or workgroup name"},
  };
  for (const TBadLabCase& c : cases) {
    SCOPED_TRACE(c.what);
    TLabFixture fixture;
    fixture.Write(c.file, c.text);
    try {
      LoadLab(fixture.Dir());
      ADD_FAILURE() << "loaded";
    } catch (const ELabError& error) {
      EXPECT_EQ(error.File().filename(), c.failingFile) << error.Message();
      EXPECT_EQ(error.Line(), c.line) << error.Message();
      EXPECT_EQ(error.Field(), c.field) << error.Message();
      EXPECT_NE(error.Message().find(c.problem), std::string::npos) << error.Message();
    }
  }
}

TEST(LabLoader, TheHomeDomainIsTheOneItsFileNames) {
  struct TCase {
    const char* labIni;
    const char* home;
  };
  // A home_domain spelled differently is returned as the domain file spells it. An empty value and
  // a missing key both give an empty home domain.
  const TCase cases[] = {
      {"[Lab]\nformat = 1\nhome_domain = demo\n", "DEMO"},  // spelled as the domain file does
      {"[Lab]\nformat = 1\nhome_domain =\n", ""},
      {"[Lab]\nformat = 1\n", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.labIni);
    TLabFixture fixture;
    fixture.Write("lab.ini", c.labIni);
    EXPECT_EQ(LoadLab(fixture.Dir()).HomeDomain(), c.home);
  }
}

TEST(LabLoader, RefusesMissingPartsAndOversizedFiles) {
  {
    TLabFixture fixture;
    // Without lab.ini the folder is refused.
    std::filesystem::remove(fixture.Dir() / "lab.ini");
    EXPECT_THROW(LoadLab(fixture.Dir()), ELabError);
  }
  {
    TTempDir empty;
    // A lab folder that does not exist at all is refused.
    EXPECT_THROW(LoadLab(empty.Path() / "absent"), ELabError);
  }
  {
    TLabFixture fixture;
    // The fixture text is kept and padded with ';' lines of about 4000 characters until it passes
    // 9 MiB (9437184 bytes). The message must then report the file size.
    std::string huge = kFixtureHost1;
    huge += "[Service.Big]\n";
    while (huge.size() < 9 * 1024 * 1024) huge += "; " + std::string(4000, 'z') + "\n";
    fixture.Write("hosts/PC1.ini", huge);
    try {
      LoadLab(fixture.Dir());
      ADD_FAILURE() << "loaded";
    } catch (const ELabError& error) {
      EXPECT_NE(error.Message().find("file larger than"), std::string::npos) << error.Message();
    }
  }
}

TEST(LabLoader, LinksAndPathsNeverLeadOutsideTheLab) {
  TLabFixture fixture;
  TTempDir outside;
  // A file outside the lab that the links below point at.
  std::ofstream(outside.Path() / "x.reg") << "Windows Registry Editor Version 5.00\n";
  std::filesystem::create_directories(fixture.Dir() / "hosts/PC1.d/files");
  fixture.Write("hosts/PC1.d/extra.reg", "Windows Registry Editor Version 5.00\n");
  // A file link and a folder link inside PC1.d, both leading into the other temporary folder.
  std::filesystem::create_symlink(outside.Path() / "x.reg", fixture.Dir() / "hosts/PC1.d/link.reg");
  std::filesystem::create_directory_symlink(outside.Path(), fixture.Dir() / "hosts/PC1.d/out");
  struct TCase {
    const char* section;
    const char* problem;
  };
  const TCase cases[] = {
      {"[Overrides]\nreg = ../x.reg\n", "not a plain file name"},
      {"[Overrides]\nreg = link.reg\n", "not a regular file"},
      {"[Overrides]\nreg = missing.reg\n", "not a regular file"},
      {"[Share.Data]\nfiles = out\n", "not a directory"},
      {"[Share.Data]\nfiles = files/../../..\n", "unsafe path component"},
      {"[Share.Data]\nfiles = /etc\n", "relative path"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.section);
    // The one fixture is reused: only PC1.ini is rewritten per case, while the files and links
    // made above stay.
    fixture.Write("hosts/PC1.ini", std::string(kFixtureHost1) + c.section);
    try {
      LoadLab(fixture.Dir());
      ADD_FAILURE() << "loaded";
    } catch (const ELabError& error) {
      EXPECT_EQ(error.Line(), 33) << error.Message();
      EXPECT_NE(error.Message().find(c.problem), std::string::npos) << error.Message();
    }
  }
  // Plain names inside PC1.d are accepted, both for the override file and for the share folder.
  fixture.Write("hosts/PC1.ini", std::string(kFixtureHost1) +
                                     "[Overrides]\nreg = extra.reg\n[Share.Data]\nfiles = files\n");
  TLab lab = LoadLab(fixture.Dir());
  const TLabHost* pc1 = lab.FindHost("PC1");
  ASSERT_NE(pc1, nullptr);
  ASSERT_EQ(pc1->overrides.regFiles.size(), 1u);
  EXPECT_EQ(pc1->overrides.regFiles[0].filename(), "extra.reg");
  ASSERT_EQ(pc1->shares.size(), 1u);
  // Share folders resolve against hosts/PC1.d under the lab directory.
  EXPECT_EQ(pc1->shares[0].files, lab.Directory() / "hosts/PC1.d/files");
}

}  // namespace
}  // namespace quenlar
