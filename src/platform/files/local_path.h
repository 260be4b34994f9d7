#pragma once
// Paths are built by concatenation with backslashes, as the system's texts show them; this turns
// such a path into a path of the local file system. Backslashes become slashes; a UNC path
// "\\HOST\SHARE\rest" is resolved through the share table of HOST (for any computer other than
// this one: QUENLAR_UNC_ROOT/HOST/SHARE/rest, where an administrator mounts remote shares).
// A resolved UNC path never leaves its share's directory.
#include <filesystem>
#include <string_view>

#include "util/exception.h"

namespace quenlar {

QUENLAR_DECLARE_EXCEPTION(EPathError, Exception);

// Raises EPathError (with the Windows wording) for a share that does not exist or a path that
// would leave its share.
std::filesystem::path ToLocalPath(std::string_view systemPath);

}  // namespace quenlar
