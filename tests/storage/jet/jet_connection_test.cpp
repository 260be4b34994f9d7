#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>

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
      EXPECT_FALSE(connection.Connected());
      return error.Message();
    }
    ADD_FAILURE() << "opened " << path;
    return {};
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
  EXPECT_THROW(connection.Prepare("SELECT 1"), EDatabaseError);
}

TEST_F(JetConnectionTest, RefusesToCreateOverAnExistingFile) {
  const std::string path = PathOf("exists.mdb");
  std::ofstream(path) << "keep me";
  try {
    CreateJetDatabase(path);
    FAIL() << "created over an existing file";
  } catch (const EDatabaseError& error) {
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
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(JetConnectionTest, RandomBytesAreNotADatabase) {
  const std::string path = PathOf("noise.mdb");
  std::mt19937 random(7);
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < 8192; ++i) out.put(static_cast<char>(random()));
  out.close();
  const std::string message = OpenError(path);
  EXPECT_NE(message.find("\"" + path + "\" is not a database"), std::string::npos) << message;
}

TEST_F(JetConnectionTest, ReadOnlyFileIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  const std::string path = PathOf("readonly.mdb");
  CreateJetDatabase(path);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  const std::string message = OpenError(path);
  EXPECT_NE(message.find("is read-only"), std::string::npos) << message;
}

TEST_F(JetConnectionTest, ReadOnlyFolderIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  const std::filesystem::path folder = dir_.Path() / "locked";
  std::filesystem::create_directory(folder);
  const std::string path = (folder / "db.mdb").string();
  CreateJetDatabase(path);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  const std::string message = OpenError(path);
  chmod(folder.c_str(), 0755);
  EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
}

TEST_F(JetConnectionTest, FileLockedByAnotherWriterIsRefused) {
  const std::string path = PathOf("locked.mdb");
  CreateJetDatabase(path);
  TJetConnection holder;
  holder.Open(path);
  holder.Execute("BEGIN EXCLUSIVE");
  const std::string message = OpenError(path);  // waits for the busy timeout
  EXPECT_NE(message.find("\"" + path + "\" is locked by another process"), std::string::npos)
      << message;
  holder.RollbackTrans();
  TJetConnection second;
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
    EXPECT_EQ(error.Message(), "no such table: Foo");
    EXPECT_STREQ(error.ClassName(), "EDatabaseError");
  }
  EXPECT_THROW(connection.Execute("CREATE TABLE"), EDatabaseError);
}

}  // namespace
}  // namespace quenlar
