#pragma once
// One key of a hive in memory: its subkeys (ordered by name without case, as regedit lists
// them) and its values (in the order they were first set).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/registry/registry.h"

namespace quenlar {

struct TNamedRegValue {
  std::string name;  // "" is the default value
  TRegValue value;
};

class THiveKey {
 public:
  explicit THiveKey(std::string name = {}) : name_(std::move(name)) {}
  THiveKey(const THiveKey& other);  // deep copy
  THiveKey& operator=(const THiveKey&) = delete;

  const std::string& Name() const { return name_; }

  // Keyed by the folded name.
  const std::map<std::string, std::unique_ptr<THiveKey>>& Children() const { return children_; }
  std::vector<std::string> ChildNames() const;
  THiveKey* Child(std::string_view name);
  const THiveKey* Child(std::string_view name) const;
  THiveKey& AddChild(std::string_view name);  // the existing one when present
  // Puts `child` in as the subkey `name`, replacing one of the same name.
  THiveKey& AdoptChild(const std::string& name, std::unique_ptr<THiveKey> child);
  bool RemoveChild(std::string_view name);

  // Descendants by path segments (from `from` on); nullptr when missing.
  const THiveKey* Find(const std::vector<std::string>& path, std::size_t from = 0) const;
  THiveKey* Find(const std::vector<std::string>& path, std::size_t from = 0);
  THiveKey& Create(const std::vector<std::string>& path, std::size_t from = 0);

  const std::vector<TNamedRegValue>& Values() const { return values_; }
  std::vector<std::string> ValueNames() const;
  const TRegValue* Value(std::string_view name) const;
  // Returns whether anything changed; an existing value keeps its place and its name's case.
  bool SetValue(std::string_view name, TRegValue value);
  bool RemoveValue(std::string_view name);
  bool RemoveAllValues();

 private:
  std::string name_;
  std::map<std::string, std::unique_ptr<THiveKey>> children_;
  std::vector<TNamedRegValue> values_;
  std::unordered_map<std::string, std::size_t> valueIndex_;  // folded name -> position
};

}  // namespace quenlar
