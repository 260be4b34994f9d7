#pragma once
// One hive file on disk. Reads take a shared flock on "<hive>.lock" and reuse the parsed hive
// while the file's identity, size and times are unchanged. Writes take the exclusive lock,
// re-read the file, apply the change and replace the file atomically (temporary file in the
// same folder, fsync, rename), so a reader sees either the old or the new contents and
// concurrent writers never lose each other's changes. A file that does not parse raises
// ERegistryException and is never replaced.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace quenlar {

class THiveKey;

struct THiveLocation {
  std::filesystem::path path;
  std::string rootName;   // the root every key line of the file starts with
  mode_t newMode = 0644;  // for a file created by the write
  // Owner for a created file (a user's hive written by root); -1 keeps the writer's.
  uid_t newOwner = static_cast<uid_t>(-1);
  gid_t newGroup = static_cast<gid_t>(-1);
};

// 0 and the current hive (empty when the file is missing), or a Windows error code.
int ReadHiveFile(const THiveLocation& location, std::shared_ptr<const THiveKey>& hive);

// `change` edits the freshly read hive; `existed` tells whether the file was there. It returns
// an error code (nothing is written then) and sets `changed` when the file must be written.
using THiveChange = std::function<int(THiveKey& hive, bool existed, bool& changed)>;
int UpdateHiveFile(const THiveLocation& location, const THiveChange& change);

// The path of the lock file beside a hive.
std::filesystem::path HiveLockPath(const std::filesystem::path& hive);

}  // namespace quenlar
