// The [Overrides] section: extra .reg files and extra WMI instance files of a host, all inside
// the host's overrides folder.
#include <system_error>

#include "lab/host_sections.h"
#include "lab/lab_error.h"
#include "lab/lab_text.h"
#include "lab/wmi_override_reader.h"

namespace quenlar {

namespace {

// Checks that name is a plain file name not starting with a dot. It also checks that the overrides
// folder is a directory and the file is a regular file. symlink_status does not follow links, so a
// link in either place fails. The error_code overloads make a missing path fail these checks
// instead of throwing. Each failure goes to fields.Fail under the list's key.
std::filesystem::path OverrideFile(TLabFields& fields, std::string_view key,
                                   const TLabHostReadContext& context, const std::string& name) {
  if (!IsLabSafeName(name, 255) || name.front() == '.') {
    fields.Fail(key, EchoLabValue(name) + " is not a plain file name");
  }
  std::error_code error;
  if (!std::filesystem::is_directory(
          std::filesystem::symlink_status(context.overridesDir, error))) {
    fields.Fail(key,
                "\"" + context.overridesDir.string() + "\" is not a directory (links are refused)");
  }
  std::filesystem::path path = context.overridesDir / name;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
    fields.Fail(key, "\"" + path.string() + "\" is not a regular file (links are refused)");
  }
  return path;
}

}  // namespace

void ReadOverridesSection(TLabFields& fields, const TLabHostReadContext& context,
                          TLabOverrides& overrides) {
  for (const std::string& name : fields.List("reg")) {
    overrides.regFiles.push_back(OverrideFile(fields, "reg", context, name));
  }
  // Each WMI file is parsed as it is listed, and its instances are appended after those of earlier
  // files, in file order.
  for (const std::string& name : fields.List("wmi")) {
    std::filesystem::path path = OverrideFile(fields, "wmi", context, name);
    std::vector<TLabWmiInstance> instances = ReadLabWmiFile(path);
    overrides.wmiFiles.push_back(path);
    for (TLabWmiInstance& instance : instances) {
      overrides.wmiInstances.push_back(std::move(instance));
    }
  }
}

}  // namespace quenlar
