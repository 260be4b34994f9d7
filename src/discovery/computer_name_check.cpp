/*
 * Screens names found by discovery and formats them for log lines.
 */
#include "discovery/computer_name_check.h"

#include <string>

#include "util/display_text.h"
#include "util/text_encoding.h"

namespace quenlar {

namespace {

constexpr std::string_view kForbidden = "\\/:*?\"<>|";

}  // namespace

bool IsPossibleComputerName(std::string_view name) {
  // The length limit is in bytes, so a UTF-8 name with multi-byte characters is limited to fewer
  // than 255 characters.
  if (name.empty() || name.size() > kMaxComputerNameBytes || !IsValidUtf8(name)) return false;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    // Bytes below 0x20 and 0x7F are control characters. Bytes above 0x7F pass here because the
    // UTF-8 check has already accepted them.
    if (byte < 0x20 || byte == 0x7F || kForbidden.find(c) != std::string_view::npos) return false;
  }
  return true;
}

std::string ShownComputerName(std::string_view name) {
  std::string shown = EchoText(name);
  // The byte count is appended only when the name is longer than kEchoLimit.
  if (name.size() > kEchoLimit) shown += " (" + std::to_string(name.size()) + " bytes)";
  return shown;
}

}  // namespace quenlar
