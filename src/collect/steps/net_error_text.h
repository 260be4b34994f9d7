#pragma once
// The wording of the network-management codes the server readers report.
#include <string>

namespace quenlar {

// The text of a network-management code; raises Exception "ERROR: <code>" for a code outside
// the table.
std::string NetErrorText(int code);

}  // namespace quenlar
