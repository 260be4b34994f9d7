// Only regular files of a sensible size are read as .reg text: a device, a FIFO or a directory
// would never end or never start, and a huge file would exhaust memory.
#include "platform/registry/reg_file_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "platform/registry/registry.h"
#include "registry_fixture.h"

namespace quenlar {
namespace {

// Makes the file a case names inside `dir` (or names an existing one) and returns its path.
using TMakeFile = std::function<std::filesystem::path(const std::filesystem::path& dir)>;

std::filesystem::path Fifo(const std::filesystem::path& path) {
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
  return path;
}

// A file whose size is `bytes` without writing them: a sparse file, as truncate(1) makes it.
std::filesystem::path Sparse(const std::filesystem::path& path, std::uint64_t bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).put(';');
  std::filesystem::resize_file(path, bytes);
  return path;
}

struct TRefusedFileCase {
  const char* what;
  TMakeFile make;
  TRegFileCheck check;
  const char* text;
};

const TRefusedFileCase kRefusedFiles[] = {
    {"endless device", [](const auto&) { return std::filesystem::path("/dev/zero"); },
     TRegFileCheck::NotRegularFile, "not a regular file"},
    {"FIFO without a writer", [](const auto& dir) { return Fifo(dir / "pipe.reg"); },
     TRegFileCheck::NotRegularFile, "not a regular file"},
    {"directory",
     [](const auto& dir) {
       std::filesystem::create_directories(dir / "folder.reg");
       return dir / "folder.reg";
     },
     TRegFileCheck::NotRegularFile, "not a regular file"},
    {"sparse file of 257 MB", [](const auto& dir) { return Sparse(dir / "big.reg", 257u << 20); },
     TRegFileCheck::TooLarge, "larger than 256 MB"},
};

class RegFileReaderTest : public RegistryFixture {};

TEST_F(RegFileReaderTest, ReadsARegularFileWhole) {
  std::string text = "Windows Registry Editor Version 5.00\r\n" + std::string(200000, ';');
  WriteFile(dir_.Path() / "in.reg", text);
  TRegFileRead read = ReadRegFile(dir_.Path() / "in.reg");
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ(read.check, TRegFileCheck::Ok);
  EXPECT_EQ(read.bytes, text);
  EXPECT_EQ(ReadRegFile(dir_.Path() / "missing.reg").error, ENOENT);
}

TEST_F(RegFileReaderTest, RefusesWhatIsNoRegularFileOrTooLarge) {
  for (const TRefusedFileCase& c : kRefusedFiles) {
    SCOPED_TRACE(c.what);
    TRegFileRead read = ReadRegFile(c.make(dir_.Path()));
    EXPECT_EQ(read.error, 0);
    EXPECT_EQ(read.check, c.check);
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_EQ(RegFileCheckText(read.check), c.text);
  }
}

TEST_F(RegFileReaderTest, TheLimitIsTwoHundredFiftySixMegabytes) {
  struct stat st {};
  st.st_mode = S_IFREG | 0644;
  st.st_size = static_cast<off_t>(kMaxRegFileBytes);
  EXPECT_EQ(CheckRegFile(st), TRegFileCheck::Ok);
  st.st_size += 1;
  EXPECT_EQ(CheckRegFile(st), TRegFileCheck::TooLarge);
  st.st_mode = S_IFCHR | 0666;
  st.st_size = 0;
  EXPECT_EQ(CheckRegFile(st), TRegFileCheck::NotRegularFile);
}

// A hive file that cannot be one is refused like a hive that does not parse: every read and
// write raises, naming the file, and the file is never replaced.
TEST_F(RegFileReaderTest, AHiveThatIsNoRegularFileOrTooLargeIsRefused) {
  for (const TRefusedFileCase& c : kRefusedFiles) {
    if (std::string(c.what) == "endless device") continue;  // a hive path is always in the root
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_.Path() / "registry");
    std::filesystem::create_directories(dir_.Path() / "registry");
    std::filesystem::path made = c.make(dir_.Path() / "registry");
    std::filesystem::rename(made, MachineHivePath());
    auto status = std::filesystem::symlink_status(MachineHivePath());
    TRegistry reg(TRootKey::LocalMachine);
    std::string message;
    try {
      reg.KeyExists("\\Software");
    } catch (const ERegistryException& error) {
      message = error.Message();
    }
    EXPECT_EQ(message, MachineHivePath().string() + ": " + c.text);
    EXPECT_THROW(reg.CreateKey("\\Software\\New"), ERegistryException);
    EXPECT_EQ(std::filesystem::symlink_status(MachineHivePath()).type(), status.type());
    if (status.type() == std::filesystem::file_type::regular) {
      EXPECT_EQ(std::filesystem::file_size(MachineHivePath()), 257u << 20);
    }
  }
}

}  // namespace
}  // namespace quenlar
