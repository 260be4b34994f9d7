/*
 * Checks how ToLocalPath maps backslash and UNC paths onto this machine's file system. Backslashes
 * become slashes. A share on the local computer's name is looked up in the registry's share table,
 * and a share on any other server lands under the UNC root. Any path that climbs out of its share,
 * including through a symlink, throws EPathError. The fixture points the machine root and UNC root
 * at fresh temporary directories, so every test starts with an empty share table and mount tree.
 */
#include "platform/files/local_path.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/registry/registry.h"
#include "platform/system/computer_name.h"
#include "scoped_context.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

class LocalPathTest : public ::testing::Test {
 protected:
  TTempDir root_;
  TTempDir share_;
  TTempDir mounts_;
  // Members are built in declaration order, so root_ and mounts_ already exist when this lambda
  // reads their paths. The override lasts as long as the fixture.
  TScopedSettings settings_{[this](TProcessSettings& settings) {
    settings.machineRoot = root_.Path();
    settings.uncRoot = mounts_.Path();
  }};

  // Writes a share entry as a multi-string value: every entry ends with its own NUL and one more
  // NUL ends the list. For a share at /tmp/s the bytes are "CSCFlags=0\0Path=/tmp/s\0Type=0\0\0".
  void ShareLocally(const std::string& name, const std::filesystem::path& dir) {
    TRegistry registry(TRootKey::LocalMachine);
    ASSERT_TRUE(
        registry.OpenKey("SYSTEM\\CurrentControlSet\\Services\\LanmanServer\\Shares", true));
    TRegValue value{TRegDataType::MultiString, {}};
    for (const std::string& entry :
         {std::string("CSCFlags=0"), "Path=" + dir.string(), std::string("Type=0")}) {
      value.data.insert(value.data.end(), entry.begin(), entry.end());
      value.data.push_back(0);
    }
    // The second NUL, which closes the multi-string list.
    value.data.push_back(0);
    registry.WriteValue(name, value);
  }
};

TEST_F(LocalPathTest, BackslashesBecomeSlashes) {
  EXPECT_EQ(ToLocalPath("/var/lib/quenlar/data\\Skarvo.evt"),
            std::filesystem::path("/var/lib/quenlar/data/Skarvo.evt"));
  EXPECT_EQ(ToLocalPath("\\qsr.ini"), std::filesystem::path("/qsr.ini"));
}

TEST_F(LocalPathTest, LocalShareResolvesThroughTheShareTable) {
  ShareLocally("Probe$", share_.Path());
  auto name = *GetLocalComputerName();
  // The share was registered as "Probe$" but is asked for as "probe$", so share names must match
  // without regard to case.
  EXPECT_EQ(ToLocalPath("\\\\" + name + "\\probe$\\Skarvo.evt"), share_.Path() / "Skarvo.evt");
  EXPECT_THROW(ToLocalPath("\\\\" + name + "\\NoSuchShare\\x"), EPathError);
}

TEST_F(LocalPathTest, RemoteShareResolvesUnderTheMountRoot) {
  EXPECT_EQ(ToLocalPath("\\\\SERVER1\\Probe$\\qsr.ini"),
            mounts_.Path() / "SERVER1" / "Probe$" / "qsr.ini");
}

TEST_F(LocalPathTest, PathsLeavingTheirShareAreRefused) {
  ShareLocally("Probe$", share_.Path());
  auto name = *GetLocalComputerName();
  // A link inside the share that points outside it, so a path can leave the share without any
  // "..".
  std::filesystem::create_symlink("/etc", share_.Path() / "escape");
  for (const std::string& path :
       {"\\\\" + name + "\\Probe$\\..\\secret", "\\\\" + name + "\\Probe$\\a\\..\\..\\x",
        "\\\\" + name + "\\Probe$\\escape\\passwd",
        std::string("\\\\SERVER1\\Probe$\\..\\..\\x")}) {
    // Covers ".." past the share root, ".." hidden behind a subdirectory, the escaping symlink,
    // and ".." under a remote share's mount.
    EXPECT_THROW(ToLocalPath(path), EPathError) << path;
  }
  // A ".." in the server position must not climb above the mount root either.
  EXPECT_THROW(ToLocalPath("\\\\..\\x\\y"), EPathError);
}

}  // namespace
}  // namespace quenlar
