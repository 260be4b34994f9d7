#pragma once
// The parts of posix_spawn both ways of starting a program share: the attributes that give the
// child a clean signal state, the file actions, and the argument and environment arrays.
#include <spawn.h>

#include <string>
#include <vector>

namespace quenlar {

class TSpawnSetup {
 public:
  // `newSession`: the child leads a session of its own, so signals to this process's group and
  // the end of its terminal do not reach it.
  explicit TSpawnSetup(bool newSession = false);
  ~TSpawnSetup();
  TSpawnSetup(const TSpawnSetup&) = delete;
  TSpawnSetup& operator=(const TSpawnSetup&) = delete;

  bool Ok() const { return ok_; }
  bool Open(int fd, const char* path, int flags, mode_t mode);
  bool Dup(int from, int to);
  // The child closes every descriptor from `lowest` on that the actions above did not give it:
  // a program never holds the caller's pipes, sockets or files open.
  bool CloseFrom(int lowest);
  // Starts the program; 0 or the errno of the failure.
  int Spawn(pid_t& pid, const std::string& program, std::vector<std::string> argv,
            std::vector<std::string> environment);

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attr_{};
  bool actionsInit_ = false;
  bool attrInit_ = false;
  bool ok_ = false;
};

// The caller's environment; with `cLocale` its locale settings replaced by LC_ALL=C.
std::vector<std::string> ChildEnvironment(bool cLocale);

}  // namespace quenlar
