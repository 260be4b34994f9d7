/*
 * Converts between the registry's multi-string data and a string list: each entry is its bytes
 * followed by a zero byte, and one more zero closes the list.
 */
#include "config/zs_registry.h"

namespace quenlar {

void TzsRegistry::ReadMultiString(const std::string& name, TStringList& list) {
  list.Clear();
  auto value = ReadValue(name);
  // A missing value and a value of the wrong type raise the same message.
  if (!value || value->type != TRegDataType::MultiString) {
    throw ERegistryException("Invalid data type for '" + name + "'");
  }
  const auto& data = value->data;
  if (data.size() > kMultiStringBufferSize) {
    throw ERegistryException("Failed to get data for '" + name + "'");
  }
  // Data of zero or one byte holds no entries, so the list stays empty.
  if (data.size() <= 1) return;
  std::string current;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] != 0) {
      current.push_back(static_cast<char>(data[i]));
      continue;
    }
    // Example: the bytes "a\0b\0\0" add "a", then "b", and the zero after "b"'s own stops the
    // loop. Bytes after the last zero are dropped.
    list.Add(current);
    current.clear();
    // An empty entry (two zero bytes in a row) ends the value.
    if (i + 1 < data.size() && data[i + 1] == 0) break;
  }
}

void TzsRegistry::WriteMultiString(const std::string& name, const TStringList& list) {
  constexpr std::size_t kLastUsableByte = 102397;
  TRegValue value{TRegDataType::MultiString, {}};
  value.data.reserve(1024);
  for (const auto& entry : list) {
    // Each entry is checked before it is appended, so an overflow raises before WriteValue and
    // nothing reaches the registry.
    if (value.data.size() + entry.size() > kLastUsableByte) {
      throw ERegistryException("Failed to set data for : " + name + "\r\n" +
                               "Buffer too small to hold data.");
    }
    value.data.insert(value.data.end(), entry.begin(), entry.end());
    value.data.push_back(0);
  }
  // An empty list becomes a single zero byte; otherwise this closing zero follows the last entry's
  // own.
  value.data.push_back(0);
  WriteValue(name, value);
}

}  // namespace quenlar
