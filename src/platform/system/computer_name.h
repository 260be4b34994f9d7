#pragma once
// The local computer's name is its host name (without a domain part).
#include <optional>
#include <string>

namespace quenlar {

std::optional<std::string> GetLocalComputerName();

}  // namespace quenlar
