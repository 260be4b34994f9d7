#pragma once
// What this computer's init system tells about its services, shared by Win32_Service and the
// service control manager: whether systemd runs the services (and where its systemctl is), and
// the init scripts of /etc/init.d with their pid files and boot links.
#include <filesystem>
#include <optional>
#include <string>

namespace quenlar {

// The path of systemctl when systemd is the init system (/run/systemd/system exists and the
// tool is installed); nothing otherwise.
std::optional<std::string> LocalSystemctl();

inline const std::filesystem::path kInitScriptDir = "/etc/init.d";
inline const std::filesystem::path kRunDir = "/run";

// Whether a file of the init-script folder is a service: an executable script, not one of the
// init system's own helpers (README, skeleton, rc, rcS, hidden files).
bool IsInitScriptService(const std::filesystem::path& script);
// Whether one of the pid files an init script usually leaves under `runDir` ("<name>.pid",
// "<name>/<name>.pid", "<name>/*.pid") names a live process.
bool InitScriptRunning(const std::filesystem::path& runDir, const std::string& name);
// Whether a start link of a multi-user or boot runlevel starts the script.
bool InitScriptStartsAtBoot(const std::string& name);

}  // namespace quenlar
