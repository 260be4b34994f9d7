// Files on a lab host's shares and the free space of its drives, as the lab answers them
// through the routed calls ToLocalPath and DiskSpaceOf.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lab_calls_fixture.h"
#include "platform/files/disk_space.h"
#include "platform/files/local_path.h"
#include "scoped_context.h"
#include "temp_dir.h"
#include "util/clock_for_tests.h"

namespace quenlar {
namespace {

constexpr std::uint64_t kMB = 1024 * 1024;

// PC5 lists a disk share with files and a printer share, and keeps its system folder on D:.
std::string SharingHost(int delayMs = 0) {
  return "[Host]\nname = PC5\ndomain = DEMO\naddress = 127.1.0.6\n\n"
         "[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 2\ntype = 0x9003\n\n"
         "[OS]\nsystem_root = D:\\WINNT\n\n"
         "[Disk.0]\nletter = C:\nsize_mb = 2000\nfree_mb = 500\n\n"
         "[Disk.1]\nletter = d:\nsize_mb = 8000\nfree_mb = 4000\n\n"
         "[Share.Docs]\npath = D:\\Docs\ncomment = Documents\naccess = Everyone:read\n"
         "files = docs\n\n"
         "[Share.Laser]\ntype = printer\n\n"
         "[Faults]\ndelay_ms = " +
         std::to_string(delayMs) + "\n";
}

// The calls fixture's lab with PC5 beside its hosts, and an empty mount root for the computers
// the lab does not know.
class LabShareCallsTest : public ::testing::Test {
 protected:
  explicit LabShareCallsTest(int delayMs = 0) {
    const std::filesystem::path hosts = Lab() / "hosts";
    std::filesystem::create_directories(hosts / "PC5.d" / "docs");
    std::filesystem::create_directories(hosts / "PC5.d" / "shares" / "admin$");
    std::ofstream(hosts / "PC5.ini") << SharingHost(delayMs);
    std::ofstream(hosts / "PC5.d" / "docs" / "readme.txt") << "lab file\n";
    lab_.Network()->Reset();
  }

  const std::filesystem::path& Lab() const { return lab_.Network()->Directory(); }
  std::filesystem::path RunShares() const { return Lab() / "run" / "shares"; }

  TTempDir mounts_;
  TScopedSettings settings_{[this](TProcessSettings& s) { s.uncRoot = mounts_.Path(); }};
  TLabCallsLab lab_;
};

TEST_F(LabShareCallsTest, SharesResolveToTheirFolders) {
  struct TCase {
    std::string path;
    std::filesystem::path expected;
  };
  const TCase cases[] = {
      {"\\\\PC3\\admin$", RunShares() / "PC3" / "ADMIN$"},
      {"\\\\PC3\\C$\\x", RunShares() / "PC3" / "C$" / "x"},
      {"\\\\pc3\\c$\\WINDOWS\\system32", RunShares() / "PC3" / "C$" / "WINDOWS" / "system32"},
      {"\\\\127.1.0.4\\C$\\x", RunShares() / "PC3" / "C$" / "x"},
      {"\\\\PC5\\docs\\readme.txt", Lab() / "hosts" / "PC5.d" / "docs" / "readme.txt"},
      {"\\\\PC5\\ADMIN$\\system32", Lab() / "hosts" / "PC5.d" / "shares" / "admin$" / "system32"},
      {"\\\\PC5\\d$", RunShares() / "PC5" / "D$"},
      // A computer the lab does not know is any other computer: its mounted share.
      {"\\\\PC9\\C$\\x", mounts_.Path() / "PC9" / "C$" / "x"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ToLocalPath(c.path), c.expected);
  }
}

TEST_F(LabShareCallsTest, ImplicitSharesExistAsEmptyFolders) {
  const std::filesystem::path admin = ToLocalPath("\\\\PC3\\admin$");
  EXPECT_TRUE(std::filesystem::is_directory(admin));
  EXPECT_TRUE(std::filesystem::is_empty(admin));
  EXPECT_TRUE(std::filesystem::is_directory(ToLocalPath("\\\\PC3\\C$\\")));
  std::ifstream file(ToLocalPath("\\\\PC5\\Docs\\readme.txt"));
  std::string line;
  ASSERT_TRUE(std::getline(file, line));
  EXPECT_EQ(line, "lab file");
}

TEST_F(LabShareCallsTest, SharesThatCannotBeReachedUseTheWindowsWording) {
  struct TCase {
    const char* path;
    const char* message;
  };
  const TCase cases[] = {
      {"\\\\PC3\\NoSuchShare\\x", "The network name cannot be found."},
      {"\\\\PC3\\D$\\x", "The network name cannot be found."},  // removable: not shared
      {"\\\\PC3\\E$", "The network name cannot be found."},     // no such drive
      {"\\\\PC3\\..\\x", "The network name cannot be found."},
      {"\\\\PC3\\A$\\x", "The device is not ready."},  // a drive without medium
      {"\\\\PC5\\Laser\\x", "The network resource type is not correct."},
      {"\\\\PC3\\IPC$", "The network resource type is not correct."},
      {"\\\\PC2\\C$\\x", "The network path was not found."},  // offline
      {"\\\\127.1.0.3\\C$\\x", "The network path was not found."},
      {"\\\\PC4\\ADMIN$", "Access is denied."},  // admin shares denied
      {"\\\\PC4\\c$\\x", "Access is denied."},
      {"\\\\PC3\\C$\\..\\..\\x", "Access is denied."},  // leaves the share
      {"\\\\PC3\\C$\\a\\..\\..\\x", "Access is denied."},
      {"\\\\PC5\\Docs\\..\\shares\\admin$", "Access is denied."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      ToLocalPath(c.path);
      ADD_FAILURE() << "resolved";
    } catch (const EPathError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST_F(LabShareCallsTest, DiskSpaceComesFromTheDiskFacts) {
  struct TCase {
    const char* path;
    int result;
    std::uint64_t totalMB, freeMB;
  };
  const TCase cases[] = {
      {"\\\\PC3\\C$\\", 0, 40000, 1000},
      {"\\\\pc3\\c$", 0, 40000, 1000},
      {"\\\\127.1.0.4\\C$\\WINDOWS", 0, 40000, 1000},
      {"\\\\PC3\\ADMIN$\\", 0, 40000, 1000},  // the system folder defaults to C:\WINDOWS
      {"\\\\PC5\\ADMIN$\\", 0, 8000, 4000},   // D:\WINNT
      {"\\\\PC5\\C$\\", 0, 2000, 500},
      {"\\\\PC5\\Docs\\", 0, 8000, 4000},  // the drive of the share's path
      {"\\\\PC3\\A$\\", 21, 0, 0},         // no medium
      {"\\\\PC3\\D$\\", 67, 0, 0},         // removable: not shared
      {"\\\\PC3\\Z$\\", 67, 0, 0},
      {"\\\\PC3\\NoSuchShare\\", 67, 0, 0},
      {"\\\\PC3\\", 67, 0, 0},
      {"\\\\PC1\\C$\\", 67, 0, 0},     // a host without disk facts
      {"\\\\PC1\\ADMIN$\\", 3, 0, 0},  // ... whose system folder lies on no known drive
      {"\\\\PC5\\Laser\\", 66, 0, 0},
      {"\\\\PC4\\C$\\", 5, 0, 0},
      {"\\\\PC4\\ADMIN$\\", 5, 0, 0},
      {"\\\\PC2\\C$\\", 53, 0, 0},  // offline
      {"\\\\PC9\\C$\\", 53, 0, 0},  // unknown to the lab, and nothing mounted for it
      {"\\\\\\C$\\", 53, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.path);
    const TDiskSpace untouched{7, 7, 7};
    TDiskSpace space = untouched;
    ASSERT_EQ(DiskSpaceOf(c.path, space), c.result);
    if (c.result != 0) {
      EXPECT_EQ(space, untouched);
      continue;
    }
    EXPECT_EQ(space.totalBytes, c.totalMB * kMB);
    EXPECT_EQ(space.freeBytes, c.freeMB * kMB);
    EXPECT_EQ(space.availableBytes, c.freeMB * kMB);
  }
}

class SlowLabShareCallsTest : public LabShareCallsTest {
 protected:
  SlowLabShareCallsTest() : LabShareCallsTest(250) {}
};

TEST_F(SlowLabShareCallsTest, EachCallWaitsTheHostsDelayOnce) {
  TTestClockScope clock;
  TDiskSpace space;
  ASSERT_EQ(DiskSpaceOf("\\\\PC5\\C$\\", space), 0);
  EXPECT_EQ(clock.Elapsed(), std::chrono::milliseconds(250));
  ToLocalPath("\\\\PC5\\C$\\x\\y");
  EXPECT_EQ(clock.Elapsed(), std::chrono::milliseconds(500));
  // Another host answers at once.
  ASSERT_EQ(DiskSpaceOf("\\\\PC3\\C$\\", space), 0);
  EXPECT_EQ(clock.Elapsed(), std::chrono::milliseconds(500));
}

}  // namespace
}  // namespace quenlar
