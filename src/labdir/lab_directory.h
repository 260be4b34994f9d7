#pragma once
// The lab's directory: one slapd per lab domain of kind "domain", on its controller's lab address
// (port 389, or a free port when 389 cannot be bound), loaded from "domains/<DOMAIN>.ldif" (or
// from the domain's description when the lab has no LDIF for it). The URI each listens on is
// recorded in the lab's run folder, where the lab's clients look it up (lab_run_folder.h).
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quenlar {

struct TLabDirectoryServer {
  std::string domain;  // the lab domain's name
  std::string suffix;  // "DC=demo,DC=lab"
  std::string uri;     // where it listens; empty when it does not run
  pid_t pid = -1;
  std::string note;  // why it does not run, or what the call did
};

// Starts the servers that do not run yet. Raises ELabError for a faulty lab and ESlapdError when
// a server cannot be loaded or started (those started before keep running).
std::vector<TLabDirectoryServer> StartLabDirectory(const std::filesystem::path& labDirectory);

// Stops every running server of the lab and removes its URI record.
std::vector<TLabDirectoryServer> StopLabDirectory(const std::filesystem::path& labDirectory);

// What runs now.
std::vector<TLabDirectoryServer> LabDirectoryStatus(const std::filesystem::path& labDirectory);

}  // namespace quenlar
