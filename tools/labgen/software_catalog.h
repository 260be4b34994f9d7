#pragma once
// The software titles of a generated network: well-known titles most hosts carry, operating
// system updates, and a long tail of line-of-business titles few hosts share.
#include <string>
#include <vector>

#include "labgen/lab_random.h"

namespace quenlar {

struct TSoftwareTitle {
  std::string name, version, publisher;
  int bits = 32;  // 32, 64 (64-bit hosts only) or 0 (present in both views of a 64-bit host)
  int firstVersion = 40, lastVersion = 61;  // Windows versions it installs on
  double share = 0;                         // how likely a fitting host carries it
  std::string tag;  // "" any host, "ws" workstations, "srv" servers, or a role/vendor tag
};

struct TSoftwareCatalog {
  std::vector<TSoftwareTitle> common;
  std::vector<TSoftwareTitle> tail;  // most popular first
  // Update titles of the Windows versions whose updates are listed as software.
  std::vector<std::string> UpdateTitles(int windowsVersion) const;
  std::vector<int> updateNumbers;  // knowledge-base numbers, oldest first
};

TSoftwareCatalog BuildSoftwareCatalog(TLabRandom& random, std::size_t tailSize);

}  // namespace quenlar
