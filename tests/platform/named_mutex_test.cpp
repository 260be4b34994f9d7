/*
 * Tests TNamedMutex, a mutex shared between processes that the tests expect to show up as a lock
 * file under <machine root>/locks. A second CreateOwned on a held name reports AlreadyExists and
 * does not take ownership. Release, or the death of the holding process, frees the name. A
 * backslash in a name becomes an underscore. An unusable machine root gives Failed along with
 * error text. Each test gets its own temporary machine root through QUENLAR_MACHINE_ROOT.
 */
#include "platform/mutex/named_mutex.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scoped_env.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

class NamedMutexTest : public ::testing::Test {
 protected:
  TTempDir root_;
  // Declared after root_ so that the directory exists before the variable names it.
  TScopedEnv env_{"QUENLAR_MACHINE_ROOT", root_.Path().string()};
};

TEST_F(NamedMutexTest, SecondCreatorSeesItExistAndFirstReleaseFreesIt) {
  const std::string name = "{D338E12F-71C0-4975-9E01-A3AD80B282B2}";
  TNamedMutex first(name);
  ASSERT_EQ(first.CreateOwned(), TNamedMutex::TCreateResult::Created);
  EXPECT_TRUE(std::filesystem::exists(root_.Path() / "locks" / (name + ".lock")));
  EXPECT_TRUE(TNamedMutex::IsHeld(name));

  TNamedMutex second(name);
  // Holding the name in the same process does not let a second object take it, so ownership
  // belongs to the object, not the process.
  EXPECT_EQ(second.CreateOwned(), TNamedMutex::TCreateResult::AlreadyExists);
  EXPECT_FALSE(second.Owned());

  first.Release();
  EXPECT_FALSE(TNamedMutex::IsHeld(name));
  // The object that was refused can try again and now wins.
  EXPECT_EQ(second.CreateOwned(), TNamedMutex::TCreateResult::Created);
}

TEST_F(NamedMutexTest, DistinctNamesDoNotConflict) {
  TNamedMutex a("Global\\alpha");
  TNamedMutex b("beta");
  EXPECT_EQ(a.CreateOwned(), TNamedMutex::TCreateResult::Created);
  EXPECT_EQ(b.CreateOwned(), TNamedMutex::TCreateResult::Created);
  // A backslash in the name must not become a directory under locks/.
  EXPECT_TRUE(std::filesystem::exists(root_.Path() / "locks" / "Global_alpha.lock"));
}

TEST_F(NamedMutexTest, AHolderThatDiesFreesTheMutex) {
  // The child signals through the pipe once it holds the mutex, so the parent never checks before
  // the lock is taken.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TNamedMutex held("dying");
    char ok = held.CreateOwned() == TNamedMutex::TCreateResult::Created ? '1' : '0';
    (void)!write(ready[1], &ok, 1);
    // Keeps the child alive, still holding the mutex, until the parent kills it.
    pause();
    // _exit skips the atexit handlers and destructors that the child copied from the test process.
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');
  EXPECT_TRUE(TNamedMutex::IsHeld("dying"));
  TNamedMutex other("dying");
  EXPECT_EQ(other.CreateOwned(), TNamedMutex::TCreateResult::AlreadyExists);

  // SIGKILL lets the child run no release code, so any freeing shown below happens only because
  // the holder died.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(TNamedMutex::IsHeld("dying"));
  EXPECT_EQ(other.CreateOwned(), TNamedMutex::TCreateResult::Created);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(NamedMutexTest, AnUnusableMachineRootFails) {
  // A directory cannot be created under /proc, so the locks directory cannot be made.
  TScopedEnv badRoot("QUENLAR_MACHINE_ROOT", "/proc/quenlar-no-such-root");
  TNamedMutex mutex("x");
  EXPECT_EQ(mutex.CreateOwned(), TNamedMutex::TCreateResult::Failed);
  EXPECT_FALSE(mutex.LastErrorText().empty());
}

}  // namespace
}  // namespace quenlar
