/*
 * Builds the paths under the lab's run folder where directory servers leave their state, and reads
 * back a server's recorded URI.
 */
#include "lab/lab_run_folder.h"

#include <fstream>

#include "util/string_utils.h"

namespace quenlar {

std::filesystem::path LabRunFolder(const std::filesystem::path& labDirectory) {
  return labDirectory / "run";
}

std::filesystem::path LabDirectoryServerFolder(const std::filesystem::path& labDirectory,
                                               std::string_view domainName) {
  // The domain is upper-cased, so "corp" and "CORP" share one folder.
  return LabRunFolder(labDirectory) / "directory" / UpperCase(domainName);
}

std::filesystem::path LabDirectoryUriFile(const std::filesystem::path& labDirectory,
                                          std::string_view domainName) {
  return LabDirectoryServerFolder(labDirectory, domainName) / "uri";
}

std::string ReadLabDirectoryUri(const std::filesystem::path& labDirectory,
                                std::string_view domainName) {
  std::ifstream file(LabDirectoryUriFile(labDirectory, domainName));
  std::string uri;
  // A missing file, or one with no line, gives an empty string; only the first line is read, and
  // it is trimmed.
  if (!std::getline(file, uri)) return {};
  return Trim(uri);
}

}  // namespace quenlar
