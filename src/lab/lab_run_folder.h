#pragma once
// The lab's run folder, "LAB/run": what running lab servers leave for the lab's clients. Each
// domain's directory server keeps "run/directory/<DOMAIN>/" (its configuration, database, pid
// file, log) and records there the URI it listens on, since it may not have its port 389.
#include <filesystem>
#include <string>
#include <string_view>

namespace quenlar {

std::filesystem::path LabRunFolder(const std::filesystem::path& labDirectory);
std::filesystem::path LabDirectoryServerFolder(const std::filesystem::path& labDirectory,
                                               std::string_view domainName);
// "ldap://address:port" of the domain's running directory server; empty when none is recorded.
std::string ReadLabDirectoryUri(const std::filesystem::path& labDirectory,
                                std::string_view domainName);
// The file the URI is recorded in.
std::filesystem::path LabDirectoryUriFile(const std::filesystem::path& labDirectory,
                                          std::string_view domainName);

}  // namespace quenlar
