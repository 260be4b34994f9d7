// The free space of this computer's shares and of mounted shares comes from the file system
// holding the share's folder; the administrative shares of this computer are its root.
#include "platform/files/disk_space.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/local_path.h"
#include "platform/system/computer_name.h"
#include "scoped_context.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

TDiskSpace StatvfsOf(const std::filesystem::path& folder) {
  struct statvfs facts {};
  EXPECT_EQ(statvfs(folder.c_str(), &facts), 0) << folder;
  return {static_cast<std::uint64_t>(facts.f_bavail) * facts.f_frsize,
          static_cast<std::uint64_t>(facts.f_blocks) * facts.f_frsize,
          static_cast<std::uint64_t>(facts.f_bfree) * facts.f_frsize};
}

// DiskSpaceOf(path) beside statvfs of `folder`. Other processes write to the file system
// meanwhile, and a file made and removed between two readings leaves them equal while the one
// in the middle differs: a reading is taken again until all three agree. A wrong answer never
// agrees, so the attempts run out.
void ExpectSameSpace(const std::string& path, const std::filesystem::path& folder) {
  TDiskSpace space;
  TDiskSpace before;
  for (int attempt = 0; attempt < 50; ++attempt) {
    before = StatvfsOf(folder);
    ASSERT_EQ(DiskSpaceOf(path, space), 0) << path;
    if (StatvfsOf(folder) != before || space != before) continue;
    EXPECT_GT(space.totalBytes, 0u) << path;
    return;
  }
  EXPECT_EQ(space, before) << path << ": never agreed with statvfs in 50 readings";
}

class DiskSpaceTest : public ::testing::Test {
 protected:
  TTempDir root_;
  TTempDir mounts_;
  TScopedSettings settings_{[this](TProcessSettings& settings) {
    settings.machineRoot = root_.Path();
    settings.uncRoot = mounts_.Path();
  }};
  const std::string name_ = GetLocalComputerName().value_or("localhost");
};

TEST_F(DiskSpaceTest, ThisComputersDriveIsTheRootFileSystem) {
  for (const std::string& path :
       {"\\\\" + name_ + "\\C$\\", "\\\\" + name_ + "\\c$", "\\\\" + name_ + "\\ADMIN$\\",
        std::string("\\\\127.0.0.1\\C$\\"), std::string("/")}) {
    SCOPED_TRACE(path);
    ExpectSameSpace(path, "/");
  }
}

TEST_F(DiskSpaceTest, ThisComputersAdminShareIsItsSystemFolder) {
  EXPECT_EQ(ToLocalPath("\\\\" + name_ + "\\admin$"), std::filesystem::path("/"));
  EXPECT_EQ(ToLocalPath("\\\\" + name_ + "\\ADMIN$\\etc\\hostname"),
            std::filesystem::path("/etc/hostname"));
}

TEST_F(DiskSpaceTest, MountedShareAnswersFromItsFolder) {
  std::filesystem::create_directories(mounts_.Path() / "SERVER1" / "Data");
  ExpectSameSpace("\\\\SERVER1\\Data\\", mounts_.Path() / "SERVER1" / "Data");
}

TEST_F(DiskSpaceTest, UnreachableDrivesGiveTheWindowsErrors) {
  std::filesystem::create_directories(mounts_.Path() / "SERVER1" / "Data");
  struct TCase {
    std::string path;
    int result;
  };
  const TCase cases[] = {
      {"\\\\SERVER1\\Other\\", 67},  // mounted computer, share not mounted
      {"\\\\SERVER2\\C$\\", 53},     // nothing mounted for the computer
      {"\\\\SERVER1\\..\\", 53},
      {"\\\\" + name_ + "\\NoSuchShare\\", 67},
      {"\\\\" + name_ + "\\", 67},
      {"\\\\\\C$", 53},
      {(mounts_.Path() / "missing" / "folder").string(), 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.path);
    const TDiskSpace untouched{7, 7, 7};
    TDiskSpace space = untouched;
    EXPECT_EQ(DiskSpaceOf(c.path, space), c.result);
    EXPECT_EQ(space, untouched);
  }
}

}  // namespace
}  // namespace quenlar
