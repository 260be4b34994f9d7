/*
 * Owns posix_spawn's file actions and attributes. The constructor gives the child an empty signal
 * mask and default handling for every signal, and a new session when asked. Open, Dup and
 * CloseFrom then queue descriptor actions, and Spawn builds the null-terminated arrays and starts
 * the program. After the first failed step ok_ stays false, every later step is skipped, and Spawn
 * returns EINVAL without starting anything.
 */
#include "platform/process/spawn_setup.h"

#include <signal.h>

#include <string_view>

extern char** environ;

namespace quenlar {

namespace {

// The pointers point into the strings of `texts`, so they are valid only while that vector lives
// unchanged. The trailing nullptr ends the array, as exec requires.
std::vector<char*> PointerList(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

TSpawnSetup::TSpawnSetup(bool newSession) {
  actionsInit_ = ::posix_spawn_file_actions_init(&actions_) == 0;
  attrInit_ = ::posix_spawnattr_init(&attr_) == 0;
  if (!actionsInit_ || !attrInit_) return;
  sigset_t none;
  sigset_t defaults;
  sigemptyset(&none);
  sigfillset(&defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (newSession) flags |= POSIX_SPAWN_SETSID;
  ok_ = ::posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
        ::posix_spawnattr_setsigdefault(&attr_, &defaults) == 0 &&
        ::posix_spawnattr_setflags(&attr_, flags) == 0;
}

// Only the objects whose init succeeded are destroyed, so a half-built setup is still released
// correctly.
TSpawnSetup::~TSpawnSetup() {
  if (actionsInit_) ::posix_spawn_file_actions_destroy(&actions_);
  if (attrInit_) ::posix_spawnattr_destroy(&attr_);
}

bool TSpawnSetup::Open(int fd, const char* path, int flags, mode_t mode) {
  ok_ = ok_ && ::posix_spawn_file_actions_addopen(&actions_, fd, path, flags, mode) == 0;
  return ok_;
}

bool TSpawnSetup::Dup(int from, int to) {
  ok_ = ok_ && ::posix_spawn_file_actions_adddup2(&actions_, from, to) == 0;
  return ok_;
}

bool TSpawnSetup::CloseFrom(int lowest) {
  ok_ = ok_ && ::posix_spawn_file_actions_addclosefrom_np(&actions_, lowest) == 0;
  return ok_;
}

int TSpawnSetup::Spawn(pid_t& pid, const std::string& program, std::vector<std::string> argv,
                       std::vector<std::string> environment) {
  if (!ok_) return EINVAL;
  // argv and environment are taken by value and outlive posix_spawn, so these pointers stay valid
  // for the whole call.
  std::vector<char*> argvPointers = PointerList(argv);
  std::vector<char*> envPointers = PointerList(environment);
  return ::posix_spawn(&pid, program.c_str(), &actions_, &attr_, argvPointers.data(),
                       envPointers.data());
}

std::vector<std::string> ChildEnvironment(bool cLocale) {
  std::vector<std::string> result;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    // Every LC_ entry and every LANG or LANGUAGE entry is dropped before LC_ALL=C is added, so no
    // other locale setting is left to compete with it.
    if (cLocale &&
        (text.starts_with("LC_") || text.starts_with("LANG=") || text.starts_with("LANGUAGE="))) {
      continue;
    }
    result.emplace_back(text);
  }
  if (cLocale) result.emplace_back("LC_ALL=C");
  return result;
}

}  // namespace quenlar
