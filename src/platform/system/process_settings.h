#pragma once
// The settings a process takes from its environment. They are read once, when the program
// starts (ReadProcessSettings), and kept in the process context; nothing else reads these
// variables.
#include <cstdint>
#include <filesystem>
#include <string>

namespace quenlar {

inline constexpr const char* kMachineRootVariable = "QUENLAR_MACHINE_ROOT";
inline constexpr const char* kLabDirVariable = "QUENLAR_LAB_DIR";
inline constexpr const char* kNameLookupVariable = "QUENLAR_NAME_LOOKUP";
inline constexpr const char* kUncRootVariable = "QUENLAR_UNC_ROOT";
inline constexpr const char* kMailslotPortOffsetVariable = "QUENLAR_MAILSLOT_PORT_OFFSET";
inline constexpr const char* kMailslotBroadcastVariable = "QUENLAR_MAILSLOT_BROADCAST";
inline constexpr const char* kSyslogSocketVariable = "QUENLAR_SYSLOG_SOCKET";
inline constexpr const char* kClockScaleVariable = "QUENLAR_CLOCK_SCALE";
inline constexpr const char* kClockStartVariable = "QUENLAR_CLOCK_START";
inline constexpr const char* kSystemLogSocket = "/dev/log";

// The loopback broadcast address, 127.255.255.255: the domain of the mailslot stand-in unless
// QUENLAR_MAILSLOT_BROADCAST names another.
inline constexpr std::uint32_t kLoopbackBroadcast = 0x7FFFFFFF;

// Where host names are looked up: the system resolver too, or only inside the machine (lab
// hosts, numeric addresses, this computer and "localhost"), so that no query leaves it.
enum class TNameLookup { System, Inside };

struct TProcessSettings {
  // QUENLAR_MACHINE_ROOT; otherwise /var/lib/quenlar for root, the user's state folder
  // ($XDG_STATE_HOME/quenlar or ~/.local/state/quenlar) for anyone else.
  std::filesystem::path machineRoot;
  // QUENLAR_LAB_DIR; empty: there is no lab.
  std::filesystem::path labDirectory;
  // QUENLAR_NAME_LOOKUP: "lab" (letter case ignored) keeps lookups inside.
  TNameLookup nameLookup = TNameLookup::System;
  // QUENLAR_UNC_ROOT, where remote shares are mounted; /mnt/quenlar when unset or empty.
  std::filesystem::path uncRoot;
  // QUENLAR_MAILSLOT_PORT_OFFSET, added to every mailslot's fixed UDP port (0 when unset), so
  // that tests run their mailslots away from the product's.
  int mailslotPortOffset = 0;
  // QUENLAR_MAILSLOT_BROADCAST, the address "\\*\" mailslot paths reach (host order); the
  // loopback broadcast when unset.
  std::uint32_t mailslotBroadcast = kLoopbackBroadcast;
  // Why a mailslot variable was refused (not a number, not an address); empty when both are
  // usable. Mailslots raise it when they are created, so a bad setting is reported where it
  // matters and nothing else fails.
  std::string mailslotSettingError;
  // QUENLAR_SYSLOG_SOCKET, where the daemon's application event log goes; the system log
  // socket /dev/log when unset.
  std::filesystem::path syslogSocket;
  // QUENLAR_CLOCK_SCALE and QUENLAR_CLOCK_START as given (empty when unset): a clock that runs
  // faster than real time, from a chosen date-time, for daemons tested as real processes. The
  // daemon checks them (docs/daemon.md).
  std::string clockScale;
  std::string clockStart;
};

// The settings as the environment gives them now.
TProcessSettings ReadProcessSettings();

}  // namespace quenlar
