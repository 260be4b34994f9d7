/*
 * Maps a network-management status code to its fixed wording by a linear search of a small table
 * of code and text pairs. A code the table lacks raises Exception instead of returning a generic
 * text, so callers that build a message from it raise that exception in place of their own.
 */
#include "collect/steps/net_error_text.h"

#include <utility>

#include "util/exception.h"
#include "util/string_utils.h"

namespace quenlar {

namespace {

// The codes are all distinct, so the first match is the only one; adding a pair here is all
// NetErrorText needs to word a new code.
constexpr std::pair<int, const char*> kNetErrorTexts[] = {
    {0, "No error."},
    {5, "Access is denied."},
    {50, "The network request is not supported."},
    {51, "The remote computer is not available."},
    {52, "A duplicate name exists on the network."},
    {53, "The network path was not found."},
    {55, "The specified network resource or device is no longer available."},
    {56, "The network BIOS command limit has been reached."},
    {57, "A network adapter hardware error occurred."},
    {58, "A network adapter hardware error occurred."},
    {59, "An unexpected network error occurred."},
    {60, "The remote adapter is not compatible."},
    {124, "The system call level is not correct."},
    {234, "More data is available."},
    {240, "The session was cancelled."},
};

}  // namespace

std::string NetErrorText(int code) {
  for (const auto& [known, text] : kNetErrorTexts) {
    if (known == code) return text;
  }
  // For example, code 99 raises Exception "ERROR: 99".
  throw Exception("ERROR: " + IntToStr(code));
}

}  // namespace quenlar
