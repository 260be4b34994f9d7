#pragma once
// The file operations of the native store, behind one narrow interface so that tests can make
// any single operation fail. Paths are local paths ("/srv/quenlar/Probe.cmp"; a backslash counts
// as a separator). Every method reports failure through its result and the system's error
// text, never by raising. The store calls an instance from one thread at a time.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quenlar {

class TNativeStoreFiles {
 public:
  using TBytes = std::vector<std::uint8_t>;
  using TPieces = std::vector<std::span<const std::uint8_t>>;

  virtual ~TNativeStoreFiles() = default;

  // The whole content of the file.
  virtual bool ReadFile(const std::string& path, TBytes& content, std::string& error) = 0;
  // Replaces the file with the pieces written one after the other. Atomic and durable: the
  // content goes to a temporary file beside it, is flushed to disk and then renamed over the
  // file, so a reader sees the old or the new file, never a part.
  virtual bool WriteFileAtomic(const std::string& path, const TPieces& pieces,
                               std::string& error) = 0;
  // Replaces `to` with a durable copy of `from`, atomically as WriteFileAtomic. The store never
  // changes a file in place, so an implementation may let the two names share one file (a hard
  // link) instead of copying the bytes.
  virtual bool CopyFileAtomic(const std::string& from, const std::string& to,
                              std::string& error) = 0;
  // Sets `exists`; false (with `error`) when the system cannot tell.
  virtual bool Exists(const std::string& path, bool& exists, std::string& error) = 0;
  // Removes the file durably (the folder is flushed); a missing file counts as removed.
  virtual bool Remove(const std::string& path, std::string& error) = 0;
};

// The real file system.
std::shared_ptr<TNativeStoreFiles> MakePosixNativeStoreFiles();

}  // namespace quenlar
