#pragma once
// The .reg text format (REGEDIT 5) as pure functions over text.
//
// Reading accepts UTF-8 with or without a byte-order mark and UTF-16LE with one; writing
// produces UTF-8 without a mark and CR LF line ends. Malformed text raises ERegistryException
// "<file>:<line>: <what is wrong>".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace quenlar {

class THiveKey;

struct TRegFileValue {
  std::string name;                // "" is the default value ("@")
  std::optional<TRegValue> value;  // empty: "name"=- removes the value
  int line = 0;
};

struct TRegFileKey {
  std::string path;     // as written, starting with the root key name
  bool remove = false;  // "[-KEY]"
  int line = 0;
  std::vector<TRegFileValue> values;
};

struct TRegFile {
  std::vector<TRegFileKey> keys;
};

inline constexpr std::string_view kRegFileHeader = "Windows Registry Editor Version 5.00";

TRegFile ParseRegText(std::string_view bytes, const std::string& fileName);

// Fills `root` from a file that holds a hive's state: every key lies under `rootName` and
// nothing is removed.
void BuildHive(const TRegFile& file, const std::string& rootName, const std::string& fileName,
               THiveKey& root);

// The value as one or more lines (continued with a trailing backslash), without the final CR LF.
std::string FormatRegValue(const std::string& name, const TRegValue& value);
// A whole hive file; the root key appears only when it holds values.
std::string FormatHive(const THiveKey& root, const std::string& rootName);
// An export of one key and everything under it, named `fullName` ("HKEY_…\…").
std::string FormatKeyExport(const THiveKey& key, const std::string& fullName);

}  // namespace quenlar
