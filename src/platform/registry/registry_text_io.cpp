// Export and import of .reg text against this computer's registry (the tool's export and
// import, which like reg.exe's work on the local computer only).
#include "platform/registry/hive_format.h"
#include "platform/registry/hive_key.h"
#include "platform/registry/key_path.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_backend.h"
#include "util/display_text.h"
#include "util/string_utils.h"
#include "util/text_encoding.h"

namespace quenlar {
namespace {

bool IsTextType(TRegDataType type) {
  return type == TRegDataType::String || type == TRegDataType::ExpandString ||
         type == TRegDataType::MultiString;
}

// Builds the "file:line: what" message; control characters in the file name are escaped so they
// cannot break the one-line text.
[[noreturn]] void Fail(const std::string& fileName, int line, const std::string& what) {
  throw ERegistryException(EscapeControlChars(fileName) + ":" + IntToStr(line) + ": " + what);
}

}  // namespace

std::string ExportRegistryKey(TRootKey root, const std::string& key) {
  auto backend = LocalRegistryBackend();
  // The key is named as the store spells it, as regedit names it.
  std::vector<std::string> segments = SplitKeyPath(key);
  // Each pass lists the prefix already respelled, so for "software\acme" the root's listing turns
  // segment 0 into "Software" before "Software" is listed for segment 1.
  for (std::size_t i = 0; i < segments.size(); ++i) {
    TRegKeyListing listing;
    // A prefix that cannot be listed ends the respelling; the remaining segments keep the caller's
    // spelling, and ReadTree then reports the error.
    if (backend->ListKey(root, JoinKeyPath({segments.begin(), segments.begin() + i}), listing))
      break;
    for (const std::string& name : listing.subkeys) {
      if (SameText(name, segments[i])) segments[i] = name;
    }
  }
  std::string path = JoinKeyPath(segments);
  std::unique_ptr<THiveKey> tree;
  if (int error = backend->ReadTree(root, path, tree)) {
    throw ERegistryException(RegistryErrorText(error));
  }
  std::string fullName = RootKeyName(root);
  if (!path.empty()) fullName += '\\' + path;
  return FormatKeyExport(*tree, fullName);
}

void ImportRegistryText(std::string_view bytes, const std::string& fileName) {
  TRegFile file = ParseRegText(bytes, fileName);
  auto backend = LocalRegistryBackend();
  // Runs of keys under one root key are applied as one batch, in the file's order.
  std::size_t begin = 0;
  // Batches already applied stay applied when a later one fails or a later line is malformed.
  while (begin < file.keys.size()) {
    std::vector<TRegChange> changes;
    std::optional<TRootKey> root;
    std::size_t end = begin;
    for (; end < file.keys.size(); ++end) {
      const TRegFileKey& key = file.keys[end];
      std::vector<std::string> segments = SplitKeyPath(key.path);
      auto keyRoot = RootKeyFromName(segments.front());
      if (!keyRoot)
        Fail(fileName, key.line, "unknown root key '" + EchoText(segments.front()) + "'");
      // A different root ends this batch with `end` left on that key, so the next pass starts with
      // it.
      if (root && *root != *keyRoot) break;
      root = keyRoot;
      for (const std::string& segment : segments) {
        if (!IsValidRegName(segment)) Fail(fileName, key.line, "invalid key name");
      }
      // The first segment is the root name, so the store path starts after it.
      std::string path = JoinKeyPath(segments, 1);
      // A removed key gets only its DeleteKey change; any values listed under it are not applied.
      if (key.remove) {
        changes.push_back({TRegChange::TKind::DeleteKey, path, {}, {}});
        continue;
      }
      // The key is created before its values, so its SetValue changes do not meet a missing key
      // and fail with kRegErrorKeyDeleted.
      changes.push_back({TRegChange::TKind::CreateKey, path, {}, {}});
      for (const TRegFileValue& value : key.values) {
        if (!IsValidRegName(value.name)) Fail(fileName, value.line, "invalid value name");
        // No value means the text wrote "name"=-, which becomes a DeleteValue.
        if (!value.value) {
          changes.push_back({TRegChange::TKind::DeleteValue, path, value.name, {}});
          continue;
        }
        const std::vector<std::uint8_t>& data = value.value->data;
        // Text is held as UTF-8 in memory, so text-type data that is not well-formed UTF-8 is
        // refused before this batch is applied.
        if (IsTextType(value.value->type) &&
            !IsValidUtf8(
                std::string_view(reinterpret_cast<const char*>(data.data()), data.size()))) {
          Fail(fileName, value.line, "invalid text data");
        }
        changes.push_back({TRegChange::TKind::SetValue, path, value.name, *value.value});
      }
    }
    // The message gives the line of the batch's first key because Apply reports no position within
    // the batch.
    if (int error = backend->Apply(*root, changes)) {
      Fail(fileName, file.keys[begin].line,
           "cannot import the keys from here on: " + RegistryErrorText(error));
    }
    begin = end;
  }
}

}  // namespace quenlar
