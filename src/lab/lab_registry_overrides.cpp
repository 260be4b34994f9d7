/*
 * Merges a host's .reg override text over its derived machine and users hives. The file is read
 * with size and link checks, parsed as registry text, and each parsed key is applied in file
 * order, so later keys win over earlier ones. Parse and apply errors both end as ELabError
 * carrying the file and, where known, the line.
 */
#include "lab/lab_registry_overrides.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "lab/lab_error.h"
#include "lab/lab_limits.h"
#include "platform/registry/hive_format.h"
#include "platform/registry/key_path.h"
#include "util/display_text.h"

namespace quenlar {

namespace {

std::string ReadOverride(const std::filesystem::path& file) {
  std::error_code error;
  // symlink_status does not follow links, so a link fails the regular-file test. A status error
  // fails it too, since its status is not a regular file.
  const auto status = std::filesystem::symlink_status(file, error);
  if (!std::filesystem::is_regular_file(status)) {
    throw ELabError(file, 0, "", "not a regular file (links are refused)");
  }
  const auto size = std::filesystem::file_size(file, error);
  if (error) throw ELabError(file, 0, "", "cannot be read: " + error.message());
  if (size > kLabMaxFileBytes) throw ELabError(file, 0, "", "larger than 8 MiB");
  std::ifstream stream(file, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  // A stream that stopped at end of file is fine; only a failure elsewhere is an error.
  if (!stream && !stream.eof()) throw ELabError(file, 0, "", "cannot be read");
  return bytes;
}

// The parser's "<file>:<line>: problem" taken apart, so the lab error carries the line. The
// parser names the file with its control characters escaped.
[[noreturn]] void RaiseParseError(const std::filesystem::path& file, const std::string& fileName,
                                  const std::string& message) {
  std::string rest = message;
  int line = 0;
  const std::string shownName = EscapeControlChars(fileName);
  if (rest.rfind(shownName + ":", 0) == 0) {
    rest.erase(0, shownName.size() + 1);
    std::size_t digits = 0;
    while (digits < rest.size() && digits < 9 && rest[digits] >= '0' && rest[digits] <= '9') {
      ++digits;
    }
    if (digits > 0) line = std::atoi(rest.substr(0, digits).c_str());
    rest.erase(0, digits);
    if (rest.rfind(": ", 0) == 0) rest.erase(0, 2);
  }
  throw ELabError(file, line, "", rest);
}

void ApplyKey(const TRegFileKey& key, const std::filesystem::path& file, THiveKey& machine,
              THiveKey& users) {
  std::vector<std::string> path = SplitKeyPath(key.path);
  const std::optional<TRootKey> root = path.empty() ? std::nullopt : RootKeyFromName(path.front());
  THiveKey* hive = nullptr;
  if (root == TRootKey::LocalMachine) hive = &machine;
  if (root == TRootKey::Users) hive = &users;
  if (hive == nullptr) {
    throw ELabError(file, key.line, "",
                    "a lab host's registry has only HKEY_LOCAL_MACHINE and HKEY_USERS");
  }
  // Removing a key whose parent is missing changes nothing and raises nothing.
  if (key.remove) {
    if (path.size() == 1) throw ELabError(file, key.line, "", "a root key cannot be removed");
    THiveKey* parent = hive->Find(std::vector<std::string>(path.begin(), path.end() - 1), 1);
    if (parent != nullptr) parent->RemoveChild(path.back());
    return;
  }
  THiveKey& target = hive->Create(path, 1);
  for (const TRegFileValue& value : key.values) {
    // A value with no data removes that name from the key.
    if (value.value) {
      target.SetValue(value.name, *value.value);
    } else {
      target.RemoveValue(value.name);
    }
  }
}

}  // namespace

void MergeLabRegFile(const std::filesystem::path& file, THiveKey& machine, THiveKey& users) {
  const std::string bytes = ReadOverride(file);
  const std::string fileName = file.string();
  TRegFile parsed;
  try {
    parsed = ParseRegText(bytes, fileName);
  } catch (const ERegistryException& error) {
    RaiseParseError(file, fileName, error.Message());
  }
  for (const TRegFileKey& key : parsed.keys) ApplyKey(key, file, machine, users);
}

}  // namespace quenlar
