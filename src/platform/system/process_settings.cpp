/*
 * Builds the process settings from environment variables, treating an unset variable and an empty
 * one alike and falling back to fixed defaults. The default machine root depends on the effective
 * user id and then on the state-folder variables. The mailslot variables are parsed strictly; a
 * refused value is recorded as text rather than raised, and only the first such error is kept.
 */
#include "platform/system/process_settings.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <string>

#include "platform/network/ipv4_address.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// Nothing for an unset or empty variable.
const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

std::filesystem::path DefaultMachineRoot() {
  // Root always gets the system folder, whatever XDG_STATE_HOME or HOME say; the same folder is
  // also the last resort when neither variable is set.
  if (geteuid() == 0) return "/var/lib/quenlar";
  if (const char* state = Variable("XDG_STATE_HOME")) {
    return std::filesystem::path(state) / "quenlar";
  }
  if (const char* home = Variable("HOME")) {
    return std::filesystem::path(home) / ".local" / "state" / "quenlar";
  }
  return "/var/lib/quenlar";
}

// No offset moves a port out of 1..65535 by more than this; the mailslot checks the sum.
constexpr int kLargestPortOffset = 65535;

void ReadMailslotSettings(TProcessSettings& settings) {
  if (const char* offset = Variable(kMailslotPortOffsetVariable)) {
    std::string_view text(offset);
    int value = 0;
    // from_chars must consume the whole text: "12x" stops early and is refused, "+5" and " 5" are
    // refused because from_chars takes no plus sign or leading space, and "70000" is outside the
    // range.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < -kLargestPortOffset ||
        value > kLargestPortOffset) {
      settings.mailslotSettingError = std::string(kMailslotPortOffsetVariable) +
                                      " is not a whole number from -65535 to 65535: \"" + offset +
                                      "\"";
    } else {
      // When the text is refused the offset keeps its default of 0.
      settings.mailslotPortOffset = value;
    }
  }
  if (const char* broadcast = Variable(kMailslotBroadcastVariable)) {
    if (auto address = ParseClassicIPv4(broadcast)) {
      settings.mailslotBroadcast = *address;
    } else if (settings.mailslotSettingError.empty()) {
      settings.mailslotSettingError = std::string(kMailslotBroadcastVariable) +
                                      " is not an IPv4 address: \"" + broadcast + "\"";
    }
  }
}

}  // namespace

TProcessSettings ReadProcessSettings() {
  TProcessSettings settings;
  const char* root = Variable(kMachineRootVariable);
  settings.machineRoot = root != nullptr ? std::filesystem::path(root) : DefaultMachineRoot();
  if (const char* lab = Variable(kLabDirVariable)) settings.labDirectory = lab;
  const char* lookup = Variable(kNameLookupVariable);
  // Any other value, "system" included, means System.
  settings.nameLookup =
      lookup != nullptr && SameText(lookup, "lab") ? TNameLookup::Inside : TNameLookup::System;
  const char* unc = Variable(kUncRootVariable);
  settings.uncRoot = unc != nullptr ? std::filesystem::path(unc) : "/mnt/quenlar";
  ReadMailslotSettings(settings);
  const char* syslog = Variable(kSyslogSocketVariable);
  settings.syslogSocket = syslog != nullptr ? std::filesystem::path(syslog) : kSystemLogSocket;
  if (const char* scale = Variable(kClockScaleVariable)) settings.clockScale = scale;
  if (const char* start = Variable(kClockStartVariable)) settings.clockStart = start;
  return settings;
}

}  // namespace quenlar
