#pragma once
// The logged-on user of Win32_ComputerSystem.UserName ("DOMAIN\name") split for the record.
#include <string>

namespace quenlar {

struct TSplitUserName {
  std::string User;
  std::string Domain;
};

// Blank text: both empty. Otherwise the domain is what precedes the first backslash and the
// user what follows it; without a backslash the whole text is the user. Nothing is trimmed.
TSplitUserName SplitUserName(const std::string& text);

}  // namespace quenlar
