#pragma once
// The installed packages of the Debian package database (/var/lib/dpkg/status), which the
// registry provider shows as uninstall entries.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quenlar {

struct TDebPackage {
  std::string Name;
  std::string Architecture;
  std::string Version;
  std::string Maintainer;
  std::int64_t InstalledSizeKb = -1;  // -1 when not given
};

// The packages whose status says they are installed ("<want> ok installed": a package on hold
// or selected for removal is still installed), in file order.
std::vector<TDebPackage> ParseDpkgStatus(std::string_view text);
// The maintainer without the mail address: "GNU Libc Maintainers <x@y>" → "GNU Libc Maintainers".
std::string PublisherFromMaintainer(std::string_view maintainer);
// The uninstall key name of each package: the package name, or "name:arch" for a name that is
// installed for more than one architecture.
std::vector<std::string> PackageKeyNames(const std::vector<TDebPackage>& packages);

}  // namespace quenlar
