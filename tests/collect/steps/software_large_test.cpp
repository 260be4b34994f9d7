// A host with as many uninstall entries as a lab host may have, read by both routes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "collect/steps/software_registry_step.h"
#include "collect/steps/software_wmi_step.h"
#include "collect/wmi/wmi_connection.h"
#include "software_test_lab.h"

namespace quenlar {
namespace {

constexpr std::size_t kEntries = 20000;  // the lab's limit per host

std::string Title(std::size_t index) {
  char text[32];
  std::snprintf(text, sizeof text, "Program %05zu", index);
  return text;
}

class SoftwareLargeTest : public ::testing::Test {
 protected:
  SoftwareLargeTest() {
    // Half in each view; every hundredth title appears again in the other case in the other
    // view, which the list must hold once.
    std::vector<TSoftwareFact> software;
    for (std::size_t i = 0; i < kEntries; ++i) {
      const int view = i % 2 == 0 ? 64 : 32;
      software.push_back(
          {i % 100 == 1 ? UpperTitle(i - 1) : Title(i), view, "K" + std::to_string(i)});
    }
    fixture_.Write("hosts/BIG.ini", SoftwareHost("BIG", "127.1.0.20", "x64", software));
    lab_ = std::make_unique<TScopedLab>(fixture_.Dir());
  }

  static std::string UpperTitle(std::size_t index) {
    std::string title = Title(index);
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return title;
  }

  // The titles both routes must list: every even title; odd ones except the duplicates.
  static std::vector<std::string> Expected() {
    std::vector<std::string> titles;
    titles.reserve(kEntries);
    for (std::size_t i = 0; i < kEntries; ++i) {
      if (i % 100 != 1) titles.push_back(Title(i));
    }
    titles.push_back("Windows Server 2008 R2");
    return titles;
  }

  TTempDir root_;
  TScopedEnv machineRoot_{"QUENLAR_MACHINE_ROOT", root_.Path().string()};
  TLabFixture fixture_;
  std::unique_ptr<TScopedLab> lab_;
};

TEST_F(SoftwareLargeTest, TheWmiRouteListsEveryTitleOnce) {
  TSoftwareTarget run("BIG");
  TWmiConnection connection;
  connection.SetMachineName("BIG");
  TWmiQuery query;
  query.SetConnection(&connection);
  TStringList titles = SoftwareTitleList();
  WMI_Software(query, "Windows Server 2008 R2", titles, run.target);
  EXPECT_EQ(titles.ToVector(), Expected());
}

TEST_F(SoftwareLargeTest, TheRegistryRouteListsEveryTitleOnce) {
  TSoftwareTarget run("BIG");
  TStringList titles = SoftwareTitleList();
  NonWMI_Software("Windows Server 2008 R2", titles, run.target);
  EXPECT_EQ(titles.ToVector(), Expected());
}

}  // namespace
}  // namespace quenlar
