// This computer's software through its own WMI registry provider: the installed packages of
// the Debian package database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "collect/steps/software_wmi_step.h"
#include "collect/wmi/wmi_connection.h"
#include "software_test_lab.h"

namespace quenlar {
namespace {

constexpr const char* kStatusFile = "/var/lib/dpkg/status";

struct TInstalledPackage {
  std::string name, architecture;
};

// The packages the database says are installed ("<want> ok installed"), read here on their
// own so that the list is compared with the database, not with the provider's reading of it.
std::vector<TInstalledPackage> InstalledPackages() {
  std::ifstream file(kStatusFile);
  std::stringstream text;
  text << file.rdbuf();
  std::vector<TInstalledPackage> packages;
  TInstalledPackage current;
  bool installed = false;
  auto finish = [&] {
    if (installed && !current.name.empty()) packages.push_back(current);
    current = {};
    installed = false;
  };
  std::string line;
  while (std::getline(text, line)) {
    if (line.empty()) {
      finish();
    } else if (line.rfind("Package: ", 0) == 0) {
      current.name = line.substr(9);
    } else if (line.rfind("Architecture: ", 0) == 0) {
      current.architecture = line.substr(14);
    } else if (line.rfind("Status: ", 0) == 0) {
      installed = line.size() > 15 && line.substr(line.size() - 13) == " ok installed";
    }
  }
  finish();
  return packages;
}

// A package installed for several architectures shows once per architecture, as name:arch.
std::vector<std::string> ExpectedTitles(const std::vector<TInstalledPackage>& packages) {
  std::map<std::string, int> count;
  for (const TInstalledPackage& package : packages) ++count[package.name];
  std::vector<std::string> titles;
  for (const TInstalledPackage& package : packages) {
    titles.push_back(count[package.name] > 1 ? package.name + ":" + package.architecture
                                             : package.name);
  }
  return titles;
}

TEST(SoftwareLocalTest, ThisComputerListsItsInstalledPackages) {
  if (!std::filesystem::exists(kStatusFile)) GTEST_SKIP() << "no Debian package database";
  TTempDir root;
  TScopedEnv machineRoot{"QUENLAR_MACHINE_ROOT", root.Path().string()};
  const std::vector<TInstalledPackage> packages = InstalledPackages();
  ASSERT_FALSE(packages.empty());
  std::vector<std::string> expected = ExpectedTitles(packages);
  expected.push_back("Debian GNU/Linux 12 (bookworm)");

  for (const char* computer : {".", ""}) {
    TSoftwareTarget run(computer);
    TWmiConnection connection;
    connection.SetMachineName(computer);
    TWmiQuery query;
    query.SetConnection(&connection);
    TStringList titles = SoftwareTitleList();
    WMI_Software(query, "Debian GNU/Linux 12 (bookworm)", titles, run.target);
    EXPECT_EQ(titles.ToVector(), SortedTitles(expected)) << '"' << computer << '"';
  }
}

}  // namespace
}  // namespace quenlar
