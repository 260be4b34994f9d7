/*
 * Parses what systemctl and init scripts print into the structures declared in the header, and
 * maps systemd's states onto Windows service states and start modes. Two private helpers do the
 * shared work: Words cuts a line into a fixed number of blank-separated fields plus the trimmed
 * remainder, and SectionValue finds the first non-empty key in one section of an ini-style text.
 * The functions keep no state between calls, so they can be called in any order.
 */
#include "platform/wmi/local_service_facts.h"

#include "util/string_utils.h"

namespace quenlar {
namespace {

// Example: "foo.service loaded active running Foo daemon" with count 4 gives four words and rest
// "Foo daemon"; a shorter line gives fewer words and an empty rest.
std::vector<std::string> Words(std::string_view line, std::size_t count, std::string& rest) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (words.size() < count) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size()) break;
    std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
    words.emplace_back(line.substr(start, pos - start));
  }
  rest = pos < line.size() ? Trim(line.substr(pos)) : std::string();
  return words;
}

// The value of "Key=" within a section of an ini-style file; the first occurrence.
std::string SectionValue(std::string_view text, std::string_view section, std::string_view key) {
  // Set anew by every header line, so a key counts only while the most recent header names the
  // wanted section.
  bool inSection = false;
  for (const std::string& raw : SplitLines(text)) {
    std::string line = Trim(raw);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      // The trimmed header must be exactly '[' + section + ']': "[Service]" matches "Service", but
      // "[Services]" does not.
      inSection = line.size() == section.size() + 2 && line.back() == ']' &&
                  line.compare(1, section.size(), section) == 0;
      continue;
    }
    if (!inSection) continue;
    std::size_t eq = line.find('=');
    // Lines without '=' are skipped; the key is compared after trimming and is case-sensitive.
    if (eq == std::string::npos || Trim(std::string_view(line).substr(0, eq)) != key) continue;
    std::string value = Trim(std::string_view(line).substr(eq + 1));
    // An empty assignment such as "ExecStart=" is passed over, so a later non-empty one can still
    // be returned.
    if (!value.empty()) return value;
  }
  return "";
}

}  // namespace

std::vector<TSystemdUnit> ParseSystemdUnits(std::string_view text) {
  std::vector<TSystemdUnit> units;
  for (const std::string& raw : SplitLines(text)) {
    std::string line = Trim(raw);
    // Failed units may carry a bullet even in plain output.
    for (std::string_view bullet : {"\xE2\x97\x8F", "*"}) {
      if (line.starts_with(bullet)) line = Trim(std::string_view(line).substr(bullet.size()));
    }
    std::string rest;
    std::vector<std::string> words = Words(line, 4, rest);
    // Lines with fewer than four fields, or whose first field is not a .service unit, are dropped;
    // the description may be empty.
    if (words.size() < 4 || !words[0].ends_with(".service")) continue;
    units.push_back({words[0], words[1], words[2], words[3], rest});
  }
  return units;
}

std::vector<TSystemdUnitFile> ParseSystemdUnitFiles(std::string_view text) {
  std::vector<TSystemdUnitFile> files;
  for (const std::string& raw : SplitLines(text)) {
    std::string rest;
    std::vector<std::string> words = Words(raw, 2, rest);
    // Any further column lands in rest and is ignored.
    if (words.size() < 2 || !words[0].ends_with(".service")) continue;
    files.push_back({words[0], words[1]});
  }
  return files;
}

std::optional<TSystemdUnitState> ParseSystemdShow(std::string_view text) {
  TSystemdUnitState state;
  bool loadSeen = false;
  for (const std::string& raw : SplitLines(text)) {
    std::size_t eq = raw.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(std::string_view(raw).substr(0, eq));
    std::string value = Trim(std::string_view(raw).substr(eq + 1));
    if (key == "LoadState") {
      state.Load = value;
      // loadSeen reflects only the last LoadState line, so a later empty "LoadState=" undoes an
      // earlier value.
      loadSeen = !value.empty();
    } else if (key == "ActiveState") {
      state.Active = value;
    } else if (key == "SubState") {
      state.Sub = value;
    }
  }
  if (!loadSeen) return std::nullopt;
  return state;
}

std::string ServiceStateFromSystemd(std::string_view active, std::string_view sub) {
  // "reloading" counts as running; "active" with any sub state other than "running" falls through
  // to "Stopped".
  if (active == "reloading" || (active == "active" && sub == "running")) return "Running";
  if (active == "activating") return "Start Pending";
  if (active == "deactivating") return "Stop Pending";
  // A one-shot unit that has done its work ("active exited") runs no process.
  return "Stopped";
}

std::string StartModeFromSystemd(std::string_view unitFileState, std::string_view load) {
  // Masking is checked first, so it beats every other state; starts_with also catches
  // "masked-runtime".
  if (load == "masked" || unitFileState.starts_with("masked")) return "Disabled";
  if (unitFileState == "enabled" || unitFileState == "enabled-runtime" ||
      unitFileState == "alias") {
    return "Auto";
  }
  // disabled, static, indirect, generated, transient: started on demand only.
  return "Manual";
}

std::string UnitExecStart(std::string_view unitText) {
  std::string command = SectionValue(unitText, "Service", "ExecStart");
  std::size_t skip = 0;
  // Strips every leading prefix character: "-/usr/bin/foo --x" becomes "/usr/bin/foo --x", and
  // "+@" is stripped in full.
  while (skip < command.size() &&
         std::string_view("-@+!:").find(command[skip]) != std::string_view::npos) {
    ++skip;
  }
  return Trim(std::string_view(command).substr(skip));
}

std::string UnitDescription(std::string_view unitText) {
  return SectionValue(unitText, "Unit", "Description");
}

std::string InitScriptDescription(std::string_view scriptText) {
  constexpr std::string_view kKey = "Short-Description:";
  for (const std::string& raw : SplitLines(scriptText)) {
    std::string line = Trim(raw);
    // Scanning stops at the end marker, but any comment line before it counts, even outside the
    // LSB block.
    if (line.starts_with("### END INIT INFO")) break;
    if (!line.starts_with("#")) continue;
    std::string body = Trim(std::string_view(line).substr(1));
    if (body.starts_with(kKey)) return Trim(std::string_view(body).substr(kKey.size()));
  }
  return "";
}

bool IsStartLink(std::string_view entryName, std::string_view scriptName) {
  // "S01ssh" with "ssh": the digits move pos to 3 and "ssh" matches; "Sssh" fails because at least
  // one digit is needed, and "K01ssh" fails on the first letter.
  if (entryName.size() < 2 || entryName[0] != 'S') return false;
  std::size_t pos = 1;
  while (pos < entryName.size() && entryName[pos] >= '0' && entryName[pos] <= '9') ++pos;
  return pos > 1 && entryName.substr(pos) == scriptName;
}

}  // namespace quenlar
