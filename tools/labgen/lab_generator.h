#pragma once
// Generates a realistic Windows network of any size from a seed: domains with controllers,
// workstations and servers from NT 4.0 to 7, clusters with virtual servers, virtual machines,
// laptops, offline machines, and a few thousand software titles with realistic overlap. The
// same options always give the same lab.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lab/lab_model.h"

namespace quenlar {

struct TLabGeneratorOptions {
  std::size_t hosts = 12;
  std::uint64_t seed = 1;
  std::size_t domains = 0;               // 0: one per 300 hosts, at most 8
  std::vector<std::string> domainNames;  // the first domains' names; the rest are chosen
  std::size_t softwareTitles = 3500;     // the long tail of the catalogue
};

struct TGeneratedLab {
  std::vector<TLabDomain> domains;
  std::vector<TLabHost> hosts;  // in plan order; file paths are left empty
};

// Raises std::invalid_argument for options no lab can have (no hosts, more than 100 domains or
// 100000 hosts, a bad domain name).
TGeneratedLab GenerateLab(const TLabGeneratorOptions& options);

// Writes the lab with a lab.ini recording how it was generated.
void WriteGeneratedLab(const std::filesystem::path& directory, const TGeneratedLab& lab,
                       const TLabGeneratorOptions& options);

}  // namespace quenlar
