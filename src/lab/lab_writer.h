#pragma once
// Writes the lab's text files from the model, in the form the loader reads back to the same
// model. The lab generator and tests use it; the overrides' own files are not written.
#include <filesystem>
#include <string>
#include <vector>

#include "lab/lab_model.h"

namespace quenlar {

std::string LabHostText(const TLabHost& host);
std::string LabDomainText(const TLabDomain& domain);
// `homeDomain` empty: the lab names no home domain for this computer.
std::string LabIniText(const std::string& name, const std::string& comment,
                       const std::string& homeDomain = {});

// Creates DIR/lab.ini, DIR/domains/ and DIR/hosts/ with one file per domain and host.
void WriteLab(const std::filesystem::path& directory, const std::string& name,
              const std::string& comment, const std::vector<TLabDomain>& domains,
              const std::vector<TLabHost>& hosts, const std::string& homeDomain = {});

}  // namespace quenlar
