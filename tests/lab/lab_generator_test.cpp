/*
 * Tests the lab generator: labs are generated from options and a seed, written with
 * WriteGeneratedLab, loaded back with LoadLab and compared host by host. Other tests check the
 * generated mix: repeatability per seed, the kinds of machines present, the spread of software
 * titles, rejected options and a lab of 2000 hosts.
 */
#include "labgen/lab_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "lab/lab_loader.h"
#include "lab/lab_text.h"
#include "lab/lab_writer.h"
#include "temp_dir.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

// The loader fills what the generator leaves to it (file paths, domain members).
void ExpectSameLab(TGeneratedLab generated, const TLab& loaded) {
  // Counts must match first, because the per-name lookups below would not notice extra loaded
  // hosts.
  ASSERT_EQ(loaded.Hosts().size(), generated.hosts.size());
  for (TLabHost& host : generated.hosts) {
    const TLabHost* back = loaded.FindHost(host.name);
    ASSERT_NE(back, nullptr) << host.name;
    TLabHost copy = *back;
    // Only the file path is cleared. On a mismatch both hosts are printed as lab text, generated
    // above the dashes and loaded below, so the differing keys show.
    copy.file.clear();
    EXPECT_TRUE(copy == host) << host.name << "\n"
                              << LabHostText(host) << "\n---\n"
                              << LabHostText(copy);
  }
  ASSERT_EQ(loaded.Domains().size(), generated.domains.size());
  for (const TLabDomain& domain : generated.domains) {
    const TLabDomain* back = loaded.FindDomain(domain.name);
    ASSERT_NE(back, nullptr);
    TLabDomain copy = *back;
    copy.file.clear();
    copy.members.clear();
    EXPECT_TRUE(copy == domain) << domain.name;
  }
}

TEST(LabGenerator, GeneratedLabsOfSeveralSizesLoadBackUnchanged) {
  struct TCase {
    std::size_t hosts, domains;
    std::uint64_t seed;
  };
  // Sizes run from a single host with no domain up to 150 hosts, each with its own seed;
  // SCOPED_TRACE tags failures with the host count.
  for (const TCase& c : {TCase{1, 0, 3}, TCase{12, 2, 7}, TCase{40, 3, 11}, TCase{150, 0, 99}}) {
    SCOPED_TRACE(c.hosts);
    TLabGeneratorOptions options;
    options.hosts = c.hosts;
    options.domains = c.domains;
    options.seed = c.seed;
    options.softwareTitles = 400;
    TGeneratedLab lab = GenerateLab(options);
    EXPECT_EQ(lab.hosts.size(), c.hosts);
    TTempDir dir;
    WriteGeneratedLab(dir.Path(), lab, options);
    ExpectSameLab(lab, LoadLab(dir.Path()));
  }
}

TEST(LabGenerator, TheSameSeedGivesTheSameLabAndAnotherSeedAnother) {
  TLabGeneratorOptions options;
  options.hosts = 30;
  options.seed = 5;
  options.softwareTitles = 300;
  TGeneratedLab a = GenerateLab(options);
  TGeneratedLab b = GenerateLab(options);
  ASSERT_EQ(a.hosts.size(), b.hosts.size());
  // The same options twice must give identical host texts at every index.
  for (std::size_t i = 0; i < a.hosts.size(); ++i)
    EXPECT_EQ(LabHostText(a.hosts[i]), LabHostText(b.hosts[i]));
  options.seed = 6;
  TGeneratedLab c = GenerateLab(options);
  std::size_t same = 0;
  for (std::size_t i = 0; i < a.hosts.size(); ++i)
    same += LabHostText(a.hosts[i]) == LabHostText(c.hosts[i]);
  // Seed 6 only needs to change at least one of the 30 hosts.
  EXPECT_LT(same, a.hosts.size());
}

TEST(LabGenerator, SmallNetworksShowEveryKindOfMachine) {
  TLabGeneratorOptions options;
  options.hosts = 12;
  options.domains = 2;
  options.seed = 7;
  // Two domains are asked for but only one name is given, and the test expects that name on the
  // first domain.
  options.domainNames = {"DEMO"};
  TGeneratedLab lab = GenerateLab(options);
  ASSERT_EQ(lab.domains.size(), 2u);
  EXPECT_EQ(lab.domains[0].name, "DEMO");
  // Counts the hosts matching a predicate. The minimums below require each kind of machine at
  // least once, even in a 12-host network.
  auto count = [&](auto predicate) {
    return std::count_if(lab.hosts.begin(), lab.hosts.end(), predicate);
  };
  EXPECT_GE(count([](const TLabHost& h) { return !h.online; }), 1);
  EXPECT_GE(count([](const TLabHost& h) { return h.cluster.member && h.cluster.isVirtual; }), 1);
  EXPECT_GE(count([](const TLabHost& h) { return h.cluster.member && !h.cluster.isVirtual; }), 2);
  EXPECT_GE(count([](const TLabHost& h) {
              return h.hardware.model == "VMware Virtual Platform" ||
                     h.hardware.model == "Virtual Machine";
            }),
            1);
  EXPECT_GE(count([](const TLabHost& h) {
              return !h.hardware.chassis.empty() &&
                     (h.hardware.chassis[0] == 8 || h.hardware.chassis[0] == 9 ||
                      h.hardware.chassis[0] == 10);
            }),
            1);
  for (const TLabDomain& domain : lab.domains) {
    EXPECT_FALSE(domain.controller.empty()) << domain.name;
  }
  // Every host, whatever its role, must have a lab address and platform 500.
  for (const TLabHost& host : lab.hosts) {
    EXPECT_TRUE(IsLabHostAddress(host.address)) << host.name;
    EXPECT_EQ(host.server.platformId, 500);
    if (host.server.type & 0x8) {
      EXPECT_TRUE(host.server.type & 0x8000) << host.name;  // controllers are servers
    }
  }
}

TEST(LabGenerator, SoftwareHasCommonTitlesAndALongTail) {
  TLabGeneratorOptions options;
  options.hosts = 400;
  options.seed = 21;
  TGeneratedLab lab = GenerateLab(options);
  std::map<std::string, int> hostsPerTitle;
  for (const TLabHost& host : lab.hosts) {
    std::set<std::string> titles;
    // Names are upper-cased and collected per host first, so a title counts each host once,
    // however it is spelled or repeated there.
    for (const TLabSoftware& entry : host.software) titles.insert(UpperCase(entry.name));
    for (const std::string& title : titles) ++hostsPerTitle[title];
  }
  EXPECT_GT(hostsPerTitle.size(), 1000u);
  int common = 0, rare = 0;
  for (const auto& [title, hosts] : hostsPerTitle) {
    // A title is common when more than half the hosts hold it; with 400 hosts that means 201 or
    // more.
    common += hosts * 2 > static_cast<int>(lab.hosts.size());
    rare += hosts <= 2;
  }
  EXPECT_GE(common, 1);
  EXPECT_GT(rare, 300);
  std::set<int> versions;
  for (const TLabHost& host : lab.hosts)
    versions.insert(host.server.versionMajor * 10 + host.server.versionMinor);
  EXPECT_EQ(versions, (std::set<int>{40, 50, 51, 52, 60, 61}));
}

TEST(LabGenerator, RefusesImpossibleOptions) {
  TLabGeneratorOptions options;
  options.hosts = 0;
  // Zero hosts, 101 domains and a domain name with path characters must each raise
  // invalid_argument.
  EXPECT_THROW(GenerateLab(options), std::invalid_argument);
  options.hosts = 10;
  options.domains = 101;
  EXPECT_THROW(GenerateLab(options), std::invalid_argument);
  options.domains = 1;
  options.domainNames = {"../X"};
  EXPECT_THROW(GenerateLab(options), std::invalid_argument);
}

TEST(LabGenerator, TwoThousandHostsWriteAndLoad) {
  TLabGeneratorOptions options;
  options.hosts = 2000;
  options.seed = 2000;
  TGeneratedLab lab = GenerateLab(options);
  TTempDir dir;
  WriteGeneratedLab(dir.Path(), lab, options);
  TLab loaded = LoadLab(dir.Path());
  ASSERT_EQ(loaded.Hosts().size(), 2000u);
  std::set<std::uint32_t> addresses;
  for (const TLabHost& host : loaded.Hosts()) {
    addresses.insert(host.address);
    // Lookup by address must return the very host object held by the lab, not an equal one.
    EXPECT_EQ(loaded.FindHostByAddress(host.address), &host);
  }
  EXPECT_EQ(addresses.size(), 2000u);
  std::size_t offline = static_cast<std::size_t>(std::count_if(
      loaded.Hosts().begin(), loaded.Hosts().end(), [](const TLabHost& h) { return !h.online; }));
  // Exactly 200 of the 2000 hosts, one in ten, must be offline.
  EXPECT_EQ(offline, 200u);
}

}  // namespace
}  // namespace quenlar
