/*
 * Turns dpkg status text into records of installed packages, then derives the publisher name and
 * the uninstall key name for each. ParseDpkgStatus reads the text stanza by stanza.
 * PackageKeyNames needs the whole list at once, because whether a name gets a suffix depends on
 * its duplicates.
 */
#include "platform/wmi/local_package_list.h"

#include <map>

#include "util/string_utils.h"

namespace quenlar {
namespace {

bool IsInstalledStatus(std::string_view status) {
  std::string text = Trim(status);
  // Status has the form "<want> <flag> <status>", and everything after the first space must be "ok
  // installed": "hold ok installed" passes, "install ok config-files" fails, and a single word
  // fails.
  std::size_t first = text.find(' ');
  if (first == std::string::npos) return false;
  return Trim(std::string_view(text).substr(first + 1)) == "ok installed";
}

}  // namespace

std::vector<TDebPackage> ParseDpkgStatus(std::string_view text) {
  std::vector<TDebPackage> packages;
  TDebPackage current;
  std::string status;
  // Keeps the stanza only if it named a package and was installed, then resets the fields for the
  // next stanza either way.
  auto flush = [&] {
    if (!current.Name.empty() && IsInstalledStatus(status)) packages.push_back(current);
    current = TDebPackage{};
    status.clear();
  };
  for (const std::string& line : SplitLines(text)) {
    if (Trim(line).empty()) {
      flush();
      continue;
    }
    // Continuation lines belong to multi-line fields (Description, Conffiles), read by none.
    if (line.front() == ' ' || line.front() == '\t') continue;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string_view field = std::string_view(line).substr(0, colon);
    std::string value = Trim(std::string_view(line).substr(colon + 1));
    if (field == "Package") {
      current.Name = value;
    } else if (field == "Status") {
      status = value;
    } else if (field == "Architecture") {
      current.Architecture = value;
    } else if (field == "Version") {
      current.Version = value;
    } else if (field == "Maintainer") {
      current.Maintainer = value;
    } else if (field == "Installed-Size") {
      std::int64_t size = -1;
      if (TryStrToInt64(value, size) && size >= 0) current.InstalledSizeKb = size;
    }
  }
  // The last stanza needs no trailing blank line.
  flush();
  return packages;
}

std::string PublisherFromMaintainer(std::string_view maintainer) {
  std::size_t open = maintainer.find('<');
  std::string name = Trim(maintainer.substr(0, open));
  // With nothing before '<', the address itself is used, so "<x@y>" gives "x@y"; when there is no
  // '>', the rest of the text is taken.
  if (name.empty() && open != std::string_view::npos) {
    std::size_t close = maintainer.find('>', open);
    name = Trim(maintainer.substr(
        open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
  }
  return name;
}

std::vector<std::string> PackageKeyNames(const std::vector<TDebPackage>& packages) {
  std::map<std::string, int> counts;
  // Counting first lets every copy of a repeated name get its suffix: libc6 for amd64 and i386
  // gives "libc6:amd64" and "libc6:i386".
  for (const TDebPackage& package : packages) counts[package.Name]++;
  std::vector<std::string> names;
  for (const TDebPackage& package : packages) {
    if (counts[package.Name] > 1 && !package.Architecture.empty()) {
      names.push_back(package.Name + ":" + package.Architecture);
    } else {
      names.push_back(package.Name);
    }
  }
  return names;
}

}  // namespace quenlar
