/*
 * Reads this computer's init system from the file system. LocalSystemctl checks that systemd runs
 * and finds its tool. The init-script helpers judge whether a file of /etc/init.d is a service,
 * whether it runs (by its pid files) and whether it starts at boot (by the runlevel folders'
 * links). The filesystem calls pass an error_code, so a missing folder or file reads as false
 * rather than throwing.
 */
#include "platform/services/local_init_system.h"

#include <unistd.h>

#include <cstdint>

#include "platform/wmi/local_file_reader.h"
#include "platform/wmi/local_service_facts.h"
#include "util/string_utils.h"

namespace quenlar {
namespace {

bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

bool PidFileAlive(const std::filesystem::path& file) {
  std::optional<std::string> text = ReadLocalAttribute(file);
  std::int64_t pid = 0;
  // Pid 1 is the init system itself, never the service.
  if (!text || !TryStrToInt64(*text, pid) || pid <= 1 || pid > 0x3FFFFFFF) return false;
  // /proc/<pid> exists only while that process lives, so a stale pid file left by an ended service
  // reads as not running.
  return Exists("/proc/" + std::to_string(pid));
}

}  // namespace

std::optional<std::string> LocalSystemctl() {
  // Without this folder systemd is not taken for the init system, even when a systemctl binary is
  // installed.
  if (!Exists("/run/systemd/system")) return std::nullopt;
  for (const char* path : {"/usr/bin/systemctl", "/bin/systemctl"}) {
    // The first executable of the two usual paths wins; when neither is executable, systemd counts
    // as absent.
    if (::access(path, X_OK) == 0) return std::string(path);
  }
  return std::nullopt;
}

bool IsInitScriptService(const std::filesystem::path& script) {
  std::string name = script.filename().string();
  if (name.empty() || name == "README" || name == "skeleton" || name == "rc" || name == "rcS" ||
      name.starts_with(".")) {
    return false;
  }
  std::error_code ec;
  // A directory, a broken link or a script without execute permission is not a service; a stat
  // error also answers false.
  return std::filesystem::is_regular_file(script, ec) && ::access(script.c_str(), X_OK) == 0;
}

bool InitScriptRunning(const std::filesystem::path& runDir, const std::string& name) {
  if (PidFileAlive(runDir / (name + ".pid")) || PidFileAlive(runDir / name / (name + ".pid")))
    return true;
  std::error_code ec;
  // A missing "<name>" folder sets ec, so the loop runs zero times and the answer stays false.
  for (std::filesystem::directory_iterator it(runDir / name, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->path().extension() == ".pid" && PidFileAlive(it->path())) return true;
  }
  return false;
}

bool InitScriptStartsAtBoot(const std::string& name) {
  for (const char* folder :
       {"/etc/rc2.d", "/etc/rc3.d", "/etc/rc4.d", "/etc/rc5.d", "/etc/rcS.d"}) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      // Every file name of each runlevel folder is offered to IsStartLink; a missing runlevel
      // folder is skipped.
      if (IsStartLink(it->path().filename().string(), name)) return true;
    }
  }
  return false;
}

}  // namespace quenlar
