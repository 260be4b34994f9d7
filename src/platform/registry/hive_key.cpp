/*
 * Holds one registry key's subkeys and values, both found by their name after FoldRegName.
 * children_ is an ordered map from folded name to an owned subkey. values_ keeps insertion order,
 * and valueIndex_ maps each folded name to its position in values_. SetValue, RemoveValue and
 * RemoveAllValues keep that index in step with the vector. Find and Create walk path segments from
 * an index on, so a caller can skip a leading root segment.
 */
#include "platform/registry/hive_key.h"

#include "platform/registry/key_path.h"

namespace quenlar {

// Values and the index are copied as they are. Each subkey is cloned recursively, because a
// unique_ptr child cannot be shared between two trees.
THiveKey::THiveKey(const THiveKey& other)
    : name_(other.name_), values_(other.values_), valueIndex_(other.valueIndex_) {
  for (const auto& [folded, child] : other.children_) {
    children_.emplace(folded, std::make_unique<THiveKey>(*child));
  }
}

std::vector<std::string> THiveKey::ChildNames() const {
  std::vector<std::string> names;
  names.reserve(children_.size());
  for (const auto& entry : children_) names.push_back(entry.second->Name());
  return names;
}

THiveKey* THiveKey::Child(std::string_view name) {
  auto found = children_.find(FoldRegName(name));
  return found == children_.end() ? nullptr : found->second.get();
}

const THiveKey* THiveKey::Child(std::string_view name) const {
  auto found = children_.find(FoldRegName(name));
  return found == children_.end() ? nullptr : found->second.get();
}

THiveKey& THiveKey::AddChild(std::string_view name) {
  // operator[] creates an empty slot for a new folded name. A name that differs only in case
  // returns the existing key, which keeps its first spelling.
  auto& slot = children_[FoldRegName(name)];
  if (!slot) slot = std::make_unique<THiveKey>(std::string(name));
  return *slot;
}

THiveKey& THiveKey::AdoptChild(const std::string& name, std::unique_ptr<THiveKey> child) {
  // The child takes `name` as its spelling. Any key already under the same folded name is
  // destroyed along with its subtree.
  child->name_ = name;
  auto& slot = children_[FoldRegName(name)];
  slot = std::move(child);
  return *slot;
}

bool THiveKey::RemoveChild(std::string_view name) {
  return children_.erase(FoldRegName(name)) > 0;
}

const THiveKey* THiveKey::Find(const std::vector<std::string>& path, std::size_t from) const {
  const THiveKey* key = this;
  // Stops at the first missing segment and yields nullptr. An empty path, or a `from` past its
  // end, yields this key itself.
  for (std::size_t i = from; i < path.size() && key != nullptr; ++i) key = key->Child(path[i]);
  return key;
}

THiveKey* THiveKey::Find(const std::vector<std::string>& path, std::size_t from) {
  THiveKey* key = this;
  for (std::size_t i = from; i < path.size() && key != nullptr; ++i) key = key->Child(path[i]);
  return key;
}

THiveKey& THiveKey::Create(const std::vector<std::string>& path, std::size_t from) {
  THiveKey* key = this;
  for (std::size_t i = from; i < path.size(); ++i) key = &key->AddChild(path[i]);
  return *key;
}

std::vector<std::string> THiveKey::ValueNames() const {
  std::vector<std::string> names;
  names.reserve(values_.size());
  for (const auto& value : values_) names.push_back(value.name);
  return names;
}

const TRegValue* THiveKey::Value(std::string_view name) const {
  auto found = valueIndex_.find(FoldRegName(name));
  return found == valueIndex_.end() ? nullptr : &values_[found->second].value;
}

bool THiveKey::SetValue(std::string_view name, TRegValue value) {
  std::string folded = FoldRegName(name);
  auto found = valueIndex_.find(folded);
  if (found != valueIndex_.end()) {
    TRegValue& existing = values_[found->second].value;
    // An equal value is left untouched and reports no change, so a caller can skip writing the
    // file.
    if (existing == value) return false;
    existing = std::move(value);
    return true;
  }
  valueIndex_.emplace(std::move(folded), values_.size());
  values_.push_back({std::string(name), std::move(value)});
  return true;
}

bool THiveKey::RemoveValue(std::string_view name) {
  auto found = valueIndex_.find(FoldRegName(name));
  if (found == valueIndex_.end()) return false;
  std::size_t position = found->second;
  valueIndex_.erase(found);
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(position));
  // Every position after the erased one moves down by one. For example, removing position 1 of
  // three values moves the third value's index from 2 to 1.
  for (auto& entry : valueIndex_) {
    if (entry.second > position) --entry.second;
  }
  return true;
}

bool THiveKey::RemoveAllValues() {
  if (values_.empty()) return false;
  values_.clear();
  valueIndex_.clear();
  return true;
}

}  // namespace quenlar
