/*
 * Checks TStringList file I/O. LoadFromFile replaces the list with the file's lines; it accepts
 * CRLF, LF or CR endings, strips a UTF-8 byte order mark, and converts Windows-1252 input to
 * UTF-8. SaveToFile writes UTF-8 with CRLF after every line, replaces an existing file while
 * keeping its permission bits, and leaves no extra file behind. Failures throw EInOutError naming
 * the path. Each test works in its own TTempDir.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.h"
#include "util/string_list.h"

namespace quenlar {
namespace {

using Texts = std::vector<std::string>;

class StringListFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return (dir_.Path() / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string path = PathOf(name);
    // The temporary stream is closed at the end of the full expression, so the bytes are on disk
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  std::size_t FileCount() const {
    std::size_t count = 0;
    // The entry count shows whether a save left any other file in the folder.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
      ++count;
    return count;
  }

  TTempDir dir_;
};

TEST_F(StringListFileTest, LoadsEveryLineEnding) {
  struct Case {
    std::string bytes;
    Texts lines;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"", {}},
      {"\xEF\xBB\xBFz\xC3\xA9\r\n", {"z\xC3\xA9"}},                  // UTF-8 with a byte order mark
      {"caf\xC3\xA9\n", {"caf\xC3\xA9"}},                            // UTF-8 without one
      {"caf\xE9\r\n\x80 5\r\n", {"caf\xC3\xA9", "\xE2\x82\xAC 5"}},  // Windows-1252
  };
  for (const Case& c : cases) {
    std::string path = Write("in.txt", c.bytes);
    TStringList list;
    // This entry must vanish, because loading replaces the content rather than appending.
    list.Add("old content");
    list.LoadFromFile(path);
    EXPECT_EQ(list.ToVector(), c.lines) << c.bytes;
  }
}

TEST_F(StringListFileTest, SaveWritesCrLfUtf8AndLoadsBack) {
  TStringList list;
  for (const char* text : {"first", "", "caf\xC3\xA9 \xE2\x82\xAC", "last"}) list.Add(text);
  std::string path = PathOf("out.txt");
  list.SaveToFile(path);
  // Every line ends with CRLF, the last one included.
  EXPECT_EQ(Read(path), "first\r\n\r\ncaf\xC3\xA9 \xE2\x82\xAC\r\nlast\r\n");
  TStringList back;
  back.LoadFromFile(path);
  EXPECT_EQ(back.ToVector(), list.ToVector());
  EXPECT_EQ(FileCount(), 1u);  // no temporary file left behind
}

TEST_F(StringListFileTest, SaveReplacesAndKeepsPermissions) {
  std::string path = Write("keep.txt", "old\r\nlonger old content\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  TStringList list;
  list.Add("new");
  list.SaveToFile(path);
  EXPECT_EQ(Read(path), "new\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  TStringList empty;
  empty.SaveToFile(path);
  // An empty list saves a zero-byte file.
  EXPECT_EQ(Read(path), "");
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(StringListFileTest, FailuresNameTheFile) {
  std::string missing = PathOf("missing.txt");
  TStringList list;
  try {
    list.LoadFromFile(missing);
    FAIL() << "missing file loaded";
  } catch (const EInOutError& e) {
    // The message quotes the path and includes the system's error text.
    EXPECT_NE(std::string(e.what()).find("\"" + missing + "\""), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
  }

  std::string intoMissingDir = PathOf("no/such/dir/out.txt");
  list.Add("x");
  try {
    list.SaveToFile(intoMissingDir);
    FAIL() << "save into a missing folder reported success";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find(intoMissingDir), std::string::npos) << e.what();
  }

  // A folder where the file should be: the save fails and leaves the folder alone.
  std::filesystem::create_directory(PathOf("taken"));
  EXPECT_THROW(list.SaveToFile(PathOf("taken")), EInOutError);
  EXPECT_TRUE(std::filesystem::is_directory(PathOf("taken")));
  // The only entry left is the "taken" folder, so the failed saves created nothing.
  EXPECT_EQ(FileCount(), 1u);
}

}  // namespace
}  // namespace quenlar
