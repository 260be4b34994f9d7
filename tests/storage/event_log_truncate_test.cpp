#include <sys/stat.h>
#include <unistd.h>

#include "event_log_test_util.h"
#include "storage/event_log.h"

namespace quenlar {
namespace {

using test::EventLogTest;
using test::FileBytes;
using test::FileSequences;
using test::Range;

using EventLogTruncateTest = EventLogTest;

struct TruncateCase {
  const char* name;
  int records;    // whole records in the file, numbered from 0
  int tailBytes;  // incomplete record after them
  std::int64_t keep;
  bool unchanged;          // the file must be left exactly as it was
  std::int64_t firstKept;  // otherwise: the sequence numbers kept, all whole records
  int keptCount;
};

TEST_F(EventLogTruncateTest, KeepsTheNewestWholeRecords) {
  const TruncateCase cases[] = {
      {"fewer records than keep", 100, 0, 150, true, 0, 0},
      {"exactly keep records", 100, 0, 100, true, 0, 0},
      {"newest 40 of 100", 100, 0, 40, false, 60, 40},
      {"keep one", 100, 0, 1, false, 99, 1},
      {"keep none", 10, 0, 0, false, 0, 0},
      {"negative keep", 10, 0, -5, true, 0, 0},
      {"tail, fewer records than keep", 100, 100, 150, true, 0, 0},
      {"tail, newest 40 of 100", 100, 100, 40, false, 60, 40},
      {"tail, exactly keep records", 100, 551, 100, false, 0, 100},
      {"tail only", 0, 300, 0, false, 0, 0},
  };
  for (const TruncateCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(LogFile());
    test::WriteRecords(LogFile(), 0, c.records);
    test::AppendBytes(LogFile(), std::string(static_cast<std::size_t>(c.tailBytes), '\x33'));
    const std::string before = FileBytes(LogFile());

    TruncateEventLog(c.keep, LogPath());

    const std::string after = FileBytes(LogFile());
    if (c.unchanged) {
      EXPECT_EQ(after, before);
      continue;
    }
    ASSERT_EQ(after.size(), static_cast<std::size_t>(c.keptCount) * kEventRecordSize);
    EXPECT_EQ(FileSequences(LogFile()), Range(c.firstKept, c.keptCount));
    // Straight byte copies of the kept records, in their order.
    EXPECT_EQ(after, before.substr(static_cast<std::size_t>(c.firstKept) * kEventRecordSize,
                                   after.size()));
  }
}

TEST_F(EventLogTruncateTest, EmptyAndMissingFilesAreLeftAlone) {
  TruncateEventLog(10, LogPath());
  EXPECT_FALSE(std::filesystem::exists(LogFile()));

  test::WriteRecords(LogFile(), 0, 0);
  ASSERT_TRUE(std::filesystem::exists(LogFile()));
  TruncateEventLog(0, LogPath());
  EXPECT_EQ(std::filesystem::file_size(LogFile()), 0u);
}

TEST_F(EventLogTruncateTest, KeepsPermissionsAndLeavesNoTemporaryFile) {
  test::WriteRecords(LogFile(), 0, 20);
  ASSERT_EQ(::chmod(LogFile().c_str(), 0640), 0);
  TruncateEventLog(5, LogPath());
  struct stat info {};
  ASSERT_EQ(::stat(LogFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), 1);
}

TEST_F(EventLogTruncateTest, FailureIsSwallowedAndLeavesTheFile) {
  // A directory at the path cannot be truncated; nothing must be raised.
  std::filesystem::create_directory(LogFile());
  EXPECT_NO_THROW(TruncateEventLog(1, LogPath()));
  EXPECT_TRUE(std::filesystem::is_directory(LogFile()));
}

TEST_F(EventLogTruncateTest, ReadOnlyFolderShrinksTheFileInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
  const std::filesystem::path folder = Dir() / "locked";
  std::filesystem::create_directory(folder);
  const std::filesystem::path file = folder / "Skarvo.evt";
  test::WriteRecords(file, 0, 5000);  // more than one copy chunk
  test::AppendBytes(file, std::string(10, '\x01'));
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);

  TruncateEventLog(2500, folder.string() + "\\Skarvo.evt");
  const std::vector<std::int64_t> kept = FileSequences(file);
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(kept, Range(2500, 2500));
  EXPECT_EQ(std::filesystem::file_size(file), 2500 * kEventRecordSize);
}

}  // namespace
}  // namespace quenlar
