#pragma once
// The NetBIOS name table of a computer ("nbtstat -a NAME"), as one route answers it. Every call
// is thread-safe.
#include <memory>
#include <string>

namespace quenlar {

class TNameTableBackend {
 public:
  virtual ~TNameTableBackend() = default;
  // The name table of `host` in the text form "nbtstat -a" prints; 0, or a Win32 error code
  // when the table cannot be had.
  virtual int NameTable(const std::string& host, std::string& text) = 0;
};

// Any computer on the network: asked through Samba's nmblookup where it is installed.
std::shared_ptr<TNameTableBackend> SystemNameTableBackend();

}  // namespace quenlar
