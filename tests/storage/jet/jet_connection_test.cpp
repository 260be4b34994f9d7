/*
 * Tests TJetConnection and CreateJetDatabase against real files in a temporary folder. The cases
 * cover creating and opening, refusing files that are not databases, refusing read-only files and
 * folders and locked files, OpenAsIs leaving a file untouched, queries that outlive a closed
 * connection, and error text. OpenError expects Open to throw EDatabaseError and returns its
 * message. OpenErrorAsNobody performs the same open in a forked child that has dropped root, so
 * that permission bits take effect, and passes the message back through a pipe.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>

#include "file_bytes.h"
#include "storage/jet/jet_connection.h"
#include "storage/jet/jet_query.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

class JetConnectionTest : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) const { return (dir_.Path() / name).string(); }

  // The message of the EDatabaseError that opening `path` raises.
  static std::string OpenError(const std::string& path) {
    TJetConnection connection;
    try {
      connection.Open(path);
    } catch (const EDatabaseError& error) {
      // A failed Open leaves the connection disconnected.
      EXPECT_FALSE(connection.Connected());
      return error.Message();
    }
    ADD_FAILURE() << "opened " << path;
    // An empty message on unexpected success makes the caller's find checks fail as well.
    return {};
  }

  // OpenError for a process without root's privileges: a child that becomes "nobody".
  static std::string OpenErrorAsNobody(const std::string& path) {
    constexpr uid_t kNobody = 65534;
    // Without root the test process is already subject to permission bits, so no child is needed.
    if (geteuid() != 0) return OpenError(path);
    int pipeFds[2];
    // A readable message in place of the error makes the caller's check fail with a reason.
    if (pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
      close(pipeFds[0]);
      std::string message = "cannot become nobody";
      // Supplementary groups and the group id are dropped before the user id, because once setuid
      // succeeds the process can no longer change them; if any step fails the child reports
      // "cannot become nobody".
      if (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0) {
        TJetConnection connection;
        try {
          connection.Open(path);
          message = "opened as nobody";
        } catch (const EDatabaseError& error) {
          message = error.Message();
        }
      }
      (void)!write(pipeFds[1], message.data(), message.size());
      // _exit ends the child without running atexit handlers or flushing stdio buffers copied from
      // the test process.
      _exit(0);
    }
    // The parent closes its own write end first, so read sees end of file once the child exits
    // instead of blocking.
    close(pipeFds[1]);
    std::string message;
    char buffer[512];
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
      message.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    int status = 0;
    // Reaping the child leaves no zombie behind; its exit status is not checked.
    waitpid(child, &status, 0);
    return message;
  }

  TTempDir dir_;
};

TEST_F(JetConnectionTest, CreatesAndOpensAnEmptyDatabase) {
  const std::string path = PathOf("new.mdb");
  CreateJetDatabase(path);
  TJetConnection connection;
  connection.Open(path);
  EXPECT_TRUE(connection.Connected());
  EXPECT_EQ(connection.Path(), path);
  connection.Execute("CREATE TABLE T (Id COUNTER PRIMARY KEY, Name TEXT(20));");
  connection.Close();
  EXPECT_FALSE(connection.Connected());
  // Once closed, the connection throws on Prepare rather than reopening anything.
  EXPECT_THROW(connection.Prepare("SELECT 1"), EDatabaseError);
}

TEST_F(JetConnectionTest, RefusesToCreateOverAnExistingFile) {
  const std::string path = PathOf("exists.mdb");
  std::ofstream(path) << "keep me";
  try {
    CreateJetDatabase(path);
    FAIL() << "created over an existing file";
  } catch (const EDatabaseError& error) {
    // The message names the path, and the check below confirms that the file's content was not
    // overwritten.
    EXPECT_NE(error.Message().find(path), std::string::npos) << error.Message();
  }
  std::ifstream in(path);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "keep me");
}

TEST_F(JetConnectionTest, MissingFileIsNotCreated) {
  const std::string path = PathOf("missing.mdb");
  const std::string message = OpenError(path);
  EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
  // A failed Open must leave no new file behind.
  EXPECT_FALSE(std::filesystem::exists(path));
}

// An empty file is an empty database to SQLite, and a short foreign file one it would write
// over: no file that does not start as a database is handed to SQLite, by either way of
// opening, and each stays byte for byte as it was, with nothing created beside it.
TEST_F(JetConnectionTest, FilesThatAreNoDatabaseAreRefusedAndLeftAsTheyWere) {
  // A fixed seed makes the noise identical on every run.
  std::mt19937 random(7);
  std::string noise(8192, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // The explicit length 16 keeps the terminating zero byte, at which the const char* constructor
  // would otherwise stop.
  const std::string magic("SQLite format 3\0", 16);
  struct TCase {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // "header without its zero" puts a space where the zero byte belongs and pads the file to 16 +
  // 4080 = 4096 bytes.
  const TCase cases[] = {
      {"empty", "", "is empty, not a database"},
      {"one byte", "Q", "is not a database"},
      {"text", std::string(300, 'x') + "\n", "is not a database"},
      {"noise", noise, "is not a database"},
      {"header only", magic, "is not a database"},
      {"header without its zero", "SQLite format 3 " + std::string(4080, 'x'), "is not a database"},
      {"header then noise", magic + noise, "is not a database"},
  };
  for (const TCase& c : cases) {
    // Each case runs through both Open and OpenAsIs.
    for (bool asIs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (asIs ? ", as it is" : ""));
      const std::string path = PathOf("foreign.mdb");
      {
        // Truncating rewrites the file from scratch for each case.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << c.bytes;
      }
      TJetConnection connection;
      try {
        asIs ? connection.OpenAsIs(path) : connection.Open(path);
        ADD_FAILURE() << "opened";
      } catch (const EDatabaseError& error) {
        EXPECT_NE(error.Message().find("\"" + path + "\" " + c.reason), std::string::npos)
            << error.Message();
      }
      EXPECT_FALSE(connection.Connected());
      // A byte-for-byte comparison proves that neither way of opening wrote to the file.
      EXPECT_TRUE(test::FileBytes(path) == c.bytes);
      // A journal or WAL file beside it would show that SQLite had been handed the file.
      for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        EXPECT_FALSE(std::filesystem::exists(path + suffix)) << suffix;
      }
    }
  }
}

// Permission bits do not stop root, so these run in a child process that has given root up
// for the unprivileged "nobody" (65534).
// Opening as it is writes nothing, not even the journal mode that Open sets; the quick check
// passes a healthy file.
TEST_F(JetConnectionTest, OpeningAsItIsChangesNothing) {
  const std::string path = PathOf("journal.mdb");
  CreateJetDatabase(path);
  {
    TJetConnection connection;
    connection.Open(path);
    connection.Execute("CREATE TABLE T (N LONG); INSERT INTO T VALUES (5);");
    // DELETE puts the database in rollback-journal mode, which stores 1 at header offset 18.
    connection.Execute("PRAGMA journal_mode=DELETE;");
  }
  const std::string before = test::FileBytes(path);
  ASSERT_EQ(before[18], 1);  // a rollback-journal database
  {
    TJetConnection connection;
    connection.OpenAsIs(path);
    // QuickCheck returns an empty string for a healthy file.
    EXPECT_EQ(connection.QuickCheck(), "");
    TJetQuery query(connection);
    query.SetSQL("SELECT N FROM T;");
    query.Open();
    EXPECT_EQ(query.AsInteger("N"), 5);
  }
  // The file is compared after the connection is destroyed, so closing wrote nothing either.
  EXPECT_TRUE(test::FileBytes(path) == before);
  {
    TJetConnection connection;
    connection.Open(path);
  }
  EXPECT_EQ(test::FileBytes(path)[18], 2);  // Open makes it a write-ahead-log database
}

TEST_F(JetConnectionTest, ReadOnlyFileIsRefused) {
  const std::string path = PathOf("readonly.mdb");
  CreateJetDatabase(path);
  // The temporary folder is opened to other users so that nobody can reach the file; only the
  // file's own mode is then in question.
  ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const std::string message = OpenErrorAsNobody(path);
  EXPECT_NE(message.find("\"" + path + "\" is read-only"), std::string::npos) << message;
}

TEST_F(JetConnectionTest, ReadOnlyFolderIsRefused) {
  const std::filesystem::path folder = dir_.Path() / "locked";
  std::filesystem::create_directory(folder);
  const std::string path = (folder / "db.mdb").string();
  CreateJetDatabase(path);
  ASSERT_EQ(chmod(dir_.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  // The file itself is writable but its folder is not, so no journal or WAL file can be created
  // beside it.
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  const std::string message = OpenErrorAsNobody(path);
  // Write permission on the folder is restored straight after the open, so its entries can still
  // be deleted.
  chmod(folder.c_str(), 0755);
  EXPECT_NE(message.find("\"" + path + "\" "), std::string::npos) << message;
  // Any refusal reason is accepted, as long as the path is named and the open did not succeed.
  EXPECT_EQ(message.find("opened as nobody"), std::string::npos) << message;
}

TEST_F(JetConnectionTest, FileLockedByAnotherWriterIsRefused) {
  const std::string path = PathOf("locked.mdb");
  CreateJetDatabase(path);
  TJetConnection holder;
  holder.Open(path);
  // The exclusive transaction holds the write lock until RollbackTrans.
  holder.Execute("BEGIN EXCLUSIVE");
  const std::string message = OpenError(path);  // waits for the busy timeout
  EXPECT_NE(message.find("\"" + path + "\" is locked by another process"), std::string::npos)
      << message;
  holder.RollbackTrans();
  TJetConnection second;
  // Once the lock is released, the same file opens normally.
  EXPECT_NO_THROW(second.Open(path));
}

TEST_F(JetConnectionTest, QueriesSurviveTheirConnectionClosing) {
  const std::string path = PathOf("reopen.mdb");
  CreateJetDatabase(path);
  TJetConnection connection;
  connection.Open(path);
  connection.Execute("CREATE TABLE T (N LONG); INSERT INTO T VALUES (5);");
  TJetQuery query(connection);
  query.SetSQL("SELECT N FROM T");
  query.Open();
  EXPECT_EQ(query.AsInteger("N"), 5);
  connection.Close();
  // The query keeps its SQL but cannot run without a session.
  EXPECT_THROW(query.Open(), EDatabaseError);
  connection.Open(path);
  query.Open();  // compiles again on the new session
  EXPECT_EQ(query.AsInteger("N"), 5);
}

TEST_F(JetConnectionTest, ErrorsCarrySqliteMessages) {
  const std::string path = PathOf("errors.mdb");
  CreateJetDatabase(path);
  TJetConnection connection;
  connection.Open(path);
  try {
    connection.Prepare("SELECT * FROM Foo");
    FAIL() << "prepared a missing table";
  } catch (const EDatabaseError& error) {
    // The message is SQLite's own text, with no prefix added.
    EXPECT_EQ(error.Message(), "no such table: Foo");
    EXPECT_STREQ(error.ClassName(), "EDatabaseError");
  }
  EXPECT_THROW(connection.Execute("CREATE TABLE"), EDatabaseError);
}

}  // namespace
}  // namespace quenlar
