/*
 * Checks TruncateEventLog, which cuts a log down to its newest `keep` whole records as straight
 * byte copies. Also checks record_file::TempFileOwner, which reads the owning process id out of a
 * temporary file's name. Truncation must keep the file's permissions, leave no temporary copy and
 * swallow failures. It must also shrink the file in place when the folder is read-only. Every call
 * must remove temporary copies left by ended processes. Files are compared byte for byte before
 * and after, and leftover temporary files are planted by name.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "event_log_test_util.h"
#include "storage/event_log.h"
#include "storage/record_file.h"

namespace quenlar {
namespace {

using test::EventLogTest;
using test::FileBytes;
using test::FileSequences;
using test::Range;

using EventLogTruncateTest = EventLogTest;

// One row of the truncation table; the last two fields matter only when `unchanged` is false.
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
  // The rows show the rule. A file whose bytes fit within keep records is left as it was, tail
  // included. A longer one, even if only by an incomplete tail, is rewritten to its newest whole
  // records. For example, 100 records with keep 40 keep sequence numbers 60 to 99, while 100
  // records plus a 551-byte tail with keep 100 lose only the tail. A negative keep changes
  // nothing, and a keep of 0 empties the file.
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
    // The tail is filler appended after the whole records; a tail of 0 appends nothing.
    test::AppendBytes(LogFile(), std::string(static_cast<std::size_t>(c.tailBytes), '\x33'));
    const std::string before = FileBytes(LogFile());

    TruncateEventLog(c.keep, LogPath());

    const std::string after = FileBytes(LogFile());
    if (c.unchanged) {
      EXPECT_EQ(after, before);
      continue;
    }
    // The file must end on a record boundary, with no tail left.
    ASSERT_EQ(after.size(), static_cast<std::size_t>(c.keptCount) * kEventRecordSize);
    EXPECT_EQ(FileSequences(LogFile()), Range(c.firstKept, c.keptCount));
    // Straight byte copies of the kept records, in their order.
    EXPECT_EQ(after, before.substr(static_cast<std::size_t>(c.firstKept) * kEventRecordSize,
                                   after.size()));
  }
}

TEST_F(EventLogTruncateTest, EmptyAndMissingFilesAreLeftAlone) {
  // A missing log is not created.
  TruncateEventLog(10, LogPath());
  EXPECT_FALSE(std::filesystem::exists(LogFile()));

  test::WriteRecords(LogFile(), 0, 0);
  ASSERT_TRUE(std::filesystem::exists(LogFile()));
  // An empty file with keep 0 stays empty.
  TruncateEventLog(0, LogPath());
  EXPECT_EQ(std::filesystem::file_size(LogFile()), 0u);
}

TEST_F(EventLogTruncateTest, KeepsPermissionsAndLeavesNoTemporaryFile) {
  test::WriteRecords(LogFile(), 0, 20);
  // A set mode that the truncation must carry over to the file it leaves.
  ASSERT_EQ(::chmod(LogFile().c_str(), 0640), 0);
  TruncateEventLog(5, LogPath());
  struct stat info {};
  ASSERT_EQ(::stat(LogFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Exactly one entry remains in the folder, the log itself, so no temporary copy is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir()), {}), 1);
}

TEST_F(EventLogTruncateTest, FailureIsSwallowedAndLeavesTheFile) {
  // A directory at the path cannot be truncated; nothing must be raised.
  std::filesystem::create_directory(LogFile());
  // TruncateEventLog reports no error to its caller; it must not throw.
  EXPECT_NO_THROW(TruncateEventLog(1, LogPath()));
  EXPECT_TRUE(std::filesystem::is_directory(LogFile()));
}

TEST_F(EventLogTruncateTest, ReadOnlyFolderShrinksTheFileInPlace) {
  const std::filesystem::path folder = Dir() / "locked";
  std::filesystem::create_directory(folder);
  const std::filesystem::path file = folder / "Skarvo.evt";
  test::WriteRecords(file, 0, 5000);  // more than one copy chunk
  test::AppendBytes(file, std::string(10, '\x01'));
  // A read-only folder takes no new files, so the truncation cannot write a copy beside the log
  // and has to cut the file itself.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);

  const bool enforced = test::RunWithFilePermissionsEnforced(
      [&] { TruncateEventLog(2500, folder.string() + "\\Skarvo.evt"); });
  const std::vector<std::int64_t> kept = FileSequences(file);
  ::chmod(folder.c_str(), 0755);
  ASSERT_TRUE(enforced);
  // 5000 records with keep 2500 keep sequence numbers 2500 to 4999, and the 10-byte tail is
  // dropped.
  EXPECT_EQ(kept, Range(2500, 2500));
  EXPECT_EQ(std::filesystem::file_size(file), 2500 * kEventRecordSize);
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  // The same inode shows the file was cut where it stands, not replaced by a renamed copy.
  EXPECT_EQ(after.st_ino, before.st_ino) << "shrunk in place, not replaced";
}

struct TOwnerCase {
  const char* name;
  std::optional<pid_t> owner;  // nothing: not a temporary file of Skarvo.evt
};

TEST(TempFileOwnerTest, ReadsTheProcessIdOfTemporaryNamesOnly) {
  // A temporary name is "." + the log's file name + "." + process id + "." + counter + ".tmp". The
  // id must be plain decimal digits with no sign or leading zero, above 0 and at most 2147483647.
  // The counter must fit within 4294967295. Any other prefix, suffix, letter case or file name is
  // refused.
  const TOwnerCase cases[] = {
      {".Skarvo.evt.123.0.tmp", 123},
      {".Skarvo.evt.4194304.99.tmp", 4194304},
      {".Skarvo.evt.2147483647.4294967295.tmp", 2147483647},
      {"Skarvo.evt.123.0.tmp", std::nullopt},
      {".Skarvo.evt.123.tmp", std::nullopt},
      {".Skarvo.evt..0.tmp", std::nullopt},
      {".Skarvo.evt.123..tmp", std::nullopt},
      {".Skarvo.evt.0.0.tmp", std::nullopt},  // kill(0) would ask our own process group
      {".Skarvo.evt.-1.0.tmp", std::nullopt},
      {".Skarvo.evt.+12.0.tmp", std::nullopt},
      {".Skarvo.evt.0123.0.tmp", std::nullopt},
      {".Skarvo.evt.2147483648.0.tmp", std::nullopt},
      {".Skarvo.evt.123.4294967296.tmp", std::nullopt},
      {".Skarvo.evt.123.a.tmp", std::nullopt},
      {".Skarvo.evt.123.0.1.tmp", std::nullopt},
      {".Skarvo.evt.123.0.tmp~", std::nullopt},
      {".skarvo.evt.123.0.tmp", std::nullopt},
      {".Skarvo.evt.bak.123.0.tmp", std::nullopt},
      {".ScanStats.dat.123.0.tmp", std::nullopt},
  };
  for (const TOwnerCase& item : cases) {
    SCOPED_TRACE(item.name);
    pid_t owner = -1;
    // The log path is never created here, so acceptance rests on the names alone; `owner` is
    // checked only when a name is accepted.
    const bool found = record_file::TempFileOwner(item.name, "/data/Skarvo.evt", owner);
    ASSERT_EQ(found, item.owner.has_value());
    if (found) {
      EXPECT_EQ(owner, *item.owner);
    }
  }
}

TEST(TempFileOwnerTest, ReadsTheNamesThatTemporaryFilesGet) {
  TTempDir dir;
  std::filesystem::path temp;
  // CreateTempBeside reports in `temp` the path it gave the new file; TempFileOwner must accept
  // that name and find this process as its owner.
  const record_file::TFileHandle file =
      record_file::CreateTempBeside(PosixRecordFiles(), dir.Path() / "Skarvo.evt", temp);
  ASSERT_TRUE(file.Valid());
  pid_t owner = -1;
  ASSERT_TRUE(
      record_file::TempFileOwner(temp.filename().string(), dir.Path() / "Skarvo.evt", owner))
      << temp;
  EXPECT_EQ(owner, ::getpid());
}

struct TLeftoverCase {
  std::string name;
  bool folder;   // a folder of that name instead of a file
  bool removed;  // what the truncation does with it
};

TEST_F(EventLogTruncateTest, RemovesTheCopiesOfEndedProcessesOnly) {
  const pid_t ended = test::EndedProcessId();
  ASSERT_GT(ended, 0);
  const test::TLiveChild live;
  ASSERT_GT(live.Pid(), 0);
  const std::string dead = std::to_string(ended);
  const std::string alive = std::to_string(live.Pid());
  const std::string own = std::to_string(::getpid());
  // Only plain files whose names carry this log's name and an ended process's id are removed.
  // Names with the id of the live child, of this process or 1 are kept. So are a folder with a
  // matching name, a name for another log and a name with an extra suffix.
  const TLeftoverCase cases[] = {
      {".Skarvo.evt." + dead + ".0.tmp", false, true},
      {".Skarvo.evt." + dead + ".17.tmp", false, true},
      {".Skarvo.evt." + alive + ".0.tmp", false, false},  // another process still writing
      {".Skarvo.evt." + own + ".0.tmp", false, false},    // another thread of ours
      {".Skarvo.evt.1.0.tmp", false, false},              // init never ends
      {".Skarvo.evt." + dead + ".1.tmp", true, false},
      {".Other.evt." + dead + ".0.tmp", false, false},
      {".Skarvo.evt." + dead + ".0.tmp.keep", false, false},
  };
  // Once with nothing to cut, once with a cut: the sweep comes with every truncation.
  for (const std::int64_t keep : {100, 4}) {
    SCOPED_TRACE("keep " + std::to_string(keep));
    std::filesystem::remove(LogFile());
    test::WriteRecords(LogFile(), 0, 10);
    // The leftovers are written again on each pass, so files removed by the first truncation are
    // back for the second.
    for (const TLeftoverCase& item : cases) {
      if (item.folder) {
        std::filesystem::create_directory(Dir() / item.name);
      } else {
        test::WriteBytes(Dir() / item.name, "leftover");
      }
    }

    TruncateEventLog(keep, LogPath());

    // Keep 100 leaves all ten records; keep 4 leaves 6 to 9.
    EXPECT_EQ(FileSequences(LogFile()), keep == 100 ? Range(0, 10) : Range(6, 4));
    for (const TLeftoverCase& item : cases) {
      EXPECT_EQ(std::filesystem::exists(Dir() / item.name), !item.removed) << item.name;
    }
  }
}

}  // namespace
}  // namespace quenlar
