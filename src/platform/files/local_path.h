#pragma once
// Paths are built by concatenation with backslashes, as the system's texts show them; this turns
// such a path into a path of the local file system. Backslashes become slashes; a UNC path
// "\\HOST\SHARE\rest" is resolved through the share table of HOST (for any computer other than
// this one: QUENLAR_UNC_ROOT/HOST/SHARE/rest, where an administrator mounts remote shares).
// A resolved UNC path never leaves its share's directory.
#include <filesystem>
#include <string_view>

#include "platform/system/system_error_text.h"
#include "util/exception.h"

namespace quenlar {

// A path that does not resolve, with the Win32 error Windows gives for it and that error's text.
class EPathError : public Exception {
 public:
  explicit EPathError(int code) : Exception(SystemErrorText(code)), code_(code) {}
  EPathError(int code, std::string message) : Exception(std::move(message)), code_(code) {}
  const char* ClassName() const noexcept override { return "EPathError"; }
  int Code() const noexcept { return code_; }

 private:
  int code_;
};

// Raises EPathError (with the Windows wording) for a share that does not exist or a path that
// would leave its share.
std::filesystem::path ToLocalPath(std::string_view systemPath);

}  // namespace quenlar
