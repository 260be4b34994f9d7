#pragma once
// The box the probe prints when a run starts on a console.
#include <string>
#include <vector>

namespace quenlar {

// Rows of the banner, each 79 characters wide, drawn with single-line box characters.
std::vector<std::string> ProbeBannerLines();

}  // namespace quenlar
