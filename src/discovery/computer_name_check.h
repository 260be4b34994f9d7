#pragma once
// Names found by discovery come from other computers and directories: only a name that can be a
// computer name is passed on to the scan.
#include <string>
#include <string_view>

namespace quenlar {

// Longest name accepted: a fully qualified DNS name.
inline constexpr std::size_t kMaxComputerNameBytes = 255;

// False for an empty name, one over kMaxComputerNameBytes bytes, one that is not UTF-8, and one
// with a control character or a character no computer name may hold (\ / : * ? " < > |).
bool IsPossibleComputerName(std::string_view name);

// The name as a log line shows it: control characters escaped, a long name cut to its start
// with its length.
std::string ShownComputerName(std::string_view name);

}  // namespace quenlar
