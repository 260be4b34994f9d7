// Compaction replaces the database file by a compacted copy, or leaves it exactly as it was.
#include <sys/stat.h>
#include <unistd.h>

#include "file_bytes.h"
#include "jet_db_fixture.h"

namespace quenlar {
namespace {

using test::FileBytes;

class CompactionTest : public JetDbTest {
 protected:
  // A closed database holding `computers` computers.
  void Fill(int computers) {
    for (int i = 0; i < computers; ++i) {
      auto record = Computer("PC" + std::to_string(i));
      record.Drives.resize(2);
      record.CPUs.resize(1);
      db_.UpdateComputerHWUserInfo(record, false);
    }
    db_.CloseDatabase();
  }

  std::size_t ActiveComputers() {
    db_.OpenDatabase(DbPath());
    TStringList active;
    db_.GetActiveComputers(active);
    db_.CloseDatabase();
    return active.Count();
  }

  bool TemporaryFilesLeft() const {
    for (const char* suffix : {"x", "x-journal", "x-wal", "x-shm", "-wal"}) {
      if (std::filesystem::exists(DbPath() + suffix)) return true;
    }
    return false;
  }

  // The first `count` bytes of the first page of the b-tree `name`, overwritten.
  void DamageTree(const std::string& name, std::size_t count) {
    std::int64_t page = 0;
    std::int64_t pageSize = 0;
    {
      auto connection = Inspect();
      TJetQuery query(*connection);
      query.SetSQL("SELECT rootpage FROM sqlite_master WHERE name = :Name;");
      query.SetString("Name", name);
      query.Open();
      ASSERT_FALSE(query.Eof()) << name;
      page = query.AsInteger("rootpage");
      query.SetSQL("PRAGMA page_size;");
      query.Open();
      pageSize = query.AsInteger("page_size");
    }
    ASSERT_FALSE(std::filesystem::exists(DbPath() + "-wal"));  // all of it is in the file
    std::string bytes = FileBytes(DbPath());
    const auto at = static_cast<std::size_t>((page - 1) * pageSize);
    ASSERT_LE(at + count, bytes.size());
    bytes.replace(at, count, count, '\xFF');
    test::WriteBytes(DbPath(), bytes);
  }
};

TEST_F(CompactionTest, KeepsTheDataAndLeavesNoTemporaryFile) {
  Fill(50);
  EXPECT_FALSE(db_.IsDBConnected());
  TdmQuenlar_DB::CompactDatabase(DbPath());
  EXPECT_FALSE(TemporaryFilesLeft());
  EXPECT_EQ(ActiveComputers(), 50u);
  db_.OpenDatabase(DbPath());
  EXPECT_EQ(db_.DBVersion(), 10);
}

// Only one probe runs at a time, so a temporary file is what a probe killed between the copy
// and the rename left behind; it must not stop every later compaction.
TEST_F(CompactionTest, ALeftoverOfAnInterruptedCompactionIsRemovedFirst) {
  Fill(3);
  test::WriteBytes(DbPath() + "x", "interrupted");
  test::WriteBytes(DbPath() + "x-journal", "stale journal");
  TdmQuenlar_DB::CompactDatabase(DbPath());
  EXPECT_FALSE(TemporaryFilesLeft());
  EXPECT_EQ(ActiveComputers(), 3u);
}

TEST_F(CompactionTest, ADatabaseStillOpenElsewhereIsNotCompacted) {
  Fill(1);
  auto other = Inspect();  // another connection keeps its write-ahead log beside the file
  EXPECT_THROW(TdmQuenlar_DB::CompactDatabase(DbPath()), EDatabaseError);
  EXPECT_FALSE(std::filesystem::exists(DbPath() + "x"));
  other.reset();
  TdmQuenlar_DB::CompactDatabase(DbPath());
  EXPECT_EQ(ActiveComputers(), 1u);
}

// Whoever could use the file before the compaction can use it after: the copy takes the
// file's permissions and owner (the tests run as root, which may give files away).
TEST_F(CompactionTest, TheFileKeepsItsModeAndOwner) {
  ASSERT_EQ(geteuid(), 0u) << "giving a file to another owner needs root";
  struct TCase {
    mode_t mode;
    uid_t uid;
    gid_t gid;
  };
  const TCase cases[] = {{0660, 4321, 8765}, {0640, 0, 8765}, {0600, 4321, 0}, {0664, 0, 0}};
  Fill(2);
  for (const TCase& c : cases) {
    ASSERT_EQ(::chown(DbPath().c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(::chmod(DbPath().c_str(), c.mode), 0);
    TdmQuenlar_DB::CompactDatabase(DbPath());
    struct stat info {};
    ASSERT_EQ(::stat(DbPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode) << std::oct << c.mode;
    EXPECT_EQ(info.st_uid, c.uid) << std::oct << c.mode;
    EXPECT_EQ(info.st_gid, c.gid) << std::oct << c.mode;
  }
  EXPECT_EQ(ActiveComputers(), 2u);
}

// A damaged database is not compacted: the copy would carry the damage on or lose what it
// hides. The failure has a class of its own, so the probe reports it louder than the others.
TEST_F(CompactionTest, ADamagedDatabaseIsLeftByteForByte) {
  Fill(20);
  const std::string healthy = FileBytes(DbPath());
  for (const char* tree : {"idxComputersComputerName", "Disks"}) {
    SCOPED_TRACE(tree);
    test::WriteBytes(DbPath(), healthy);
    DamageTree(tree, 8);
    const std::string before = FileBytes(DbPath());
    try {
      TdmQuenlar_DB::CompactDatabase(DbPath());
      ADD_FAILURE() << "compacted a damaged database";
    } catch (const EDatabaseCorrupt& error) {
      EXPECT_STREQ(error.ClassName(), "EDatabaseCorrupt");
      EXPECT_NE(error.Message().find("\"" + DbPath() + "\" failed the integrity check"),
                std::string::npos)
          << error.Message();
      // The check's own first complaint, on the line that a log shows.
      EXPECT_NE(error.Message().find("compacted: Page "), std::string::npos) << error.Message();
      EXPECT_EQ(error.Message().find('\n'), std::string::npos) << error.Message();
    }
    EXPECT_TRUE(FileBytes(DbPath()) == before);
    EXPECT_FALSE(TemporaryFilesLeft());
  }
}

// What is not a database at all is no damaged database: it fails as any other error does.
TEST_F(CompactionTest, AFileThatIsNoDatabaseFailsPlainlyAndStaysAsItWas) {
  db_.CloseDatabase();
  for (const std::string& bytes : {std::string("Q"), std::string(), std::string(4096, 'Z')}) {
    test::WriteBytes(DbPath(), bytes);
    try {
      TdmQuenlar_DB::CompactDatabase(DbPath());
      ADD_FAILURE() << "compacted " << bytes.size() << " bytes";
    } catch (const EDatabaseError& error) {
      EXPECT_STREQ(error.ClassName(), "EDatabaseError") << error.Message();
    }
    EXPECT_TRUE(FileBytes(DbPath()) == bytes) << bytes.size() << " bytes";
    EXPECT_FALSE(TemporaryFilesLeft());
  }
}

}  // namespace
}  // namespace quenlar
