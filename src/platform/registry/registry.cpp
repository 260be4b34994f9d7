/*
 * TRegistry keeps a root key, a backend and an open key path with a read-only flag, and turns each
 * call into backend queries or TRegChange lists. A path is resolved against the open key unless it
 * starts with a backslash. The results of backend_ calls pass through Check, which stores them in
 * lastError_. Typed reads and writes convert between native values and the byte layouts held in
 * TRegValue. A wrong type on a typed read, or any failed write, throws ERegistryException.
 */
#include "platform/registry/registry.h"

#include <cstring>

#include "platform/registry/key_path.h"
#include "platform/registry/registry_backend.h"
#include "util/text_encoding.h"

namespace quenlar {
namespace {

[[noreturn]] void InvalidType(const std::string& name) {
  throw ERegistryException("Invalid data type for '" + name + "'");
}

[[noreturn]] void SetFailed(const std::string& name) {
  throw ERegistryException("Failed to set data for '" + name + "'");
}

// The depth is left to the backend, which knows where the key lies in its store.
bool IsValidPath(const std::string& path) {
  // Empty segments are dropped by the split and never checked, so an empty path, meaning the root
  // key, is valid.
  std::vector<std::string> segments = SplitKeyPath(path);
  for (const std::string& segment : segments) {
    if (!IsValidRegName(segment)) return false;
  }
  return true;
}

bool IsTextType(TRegDataType type) {
  return type == TRegDataType::String || type == TRegDataType::ExpandString ||
         type == TRegDataType::MultiString;
}

TRegValue TextValue(TRegDataType type, const std::string& text) {
  // Text is stored with one terminating zero: "ab" becomes 61 62 00, the shape the .reg writer
  // prints as quoted text.
  TRegValue value{type, std::vector<std::uint8_t>(text.begin(), text.end())};
  value.data.push_back(0);
  return value;
}

}  // namespace

TRegistry::TRegistry(TRootKey root) : root_(root), backend_(LocalRegistryBackend()) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(TRootKey root) {
  // A connection holds one root key of the other computer; another root key is a local one.
  if (root != root_) backend_ = LocalRegistryBackend();
  root_ = root;
  CloseKey();
}

bool TRegistry::RegistryConnect(const std::string& computerName) {
  CloseKey();
  int error = kRegSuccess;
  backend_ = ConnectRegistryBackend(computerName, root_, error);
  lastError_ = error;
  return error == kRegSuccess;
}

void TRegistry::ConnectStore(std::shared_ptr<TRegistryBackend> store) {
  CloseKey();
  backend_ = std::move(store);
  lastError_ = kRegSuccess;
}

std::string TRegistry::Resolve(const std::string& key) const {
  // For example, with "Software\A" open, "B\C" resolves to "Software\A\B\C", while "\X" resolves
  // to "X" because the split drops the leading empty segment.
  bool absolute = !key.empty() && key.front() == '\\';
  std::vector<std::string> segments;
  if (!absolute && keyOpen_) segments = SplitKeyPath(currentPath_);
  for (std::string& segment : SplitKeyPath(key)) segments.push_back(std::move(segment));
  return JoinKeyPath(segments);
}

bool TRegistry::Check(int error) {
  lastError_ = error;
  return error == kRegSuccess;
}

bool TRegistry::EnsureKey(const std::string& path, bool relative) {
  if (!IsValidPath(path)) return Check(kRegErrorInvalidData);
  if (backend_->KeyExists(root_, path) == kRegSuccess) return Check(kRegSuccess);
  // Creating under a key opened read-only is refused, as Windows refuses it.
  if (relative && keyOpen_ && readOnly_) return Check(kRegErrorAccessDenied);
  return Check(backend_->Apply(root_, {{TRegChange::TKind::CreateKey, path, {}, {}}}));
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  std::string path = Resolve(key);
  // Whether the path is relative is judged from the key as given, not from the resolved path.
  bool relative = key.empty() || key.front() != '\\';
  bool ok = canCreate ? EnsureKey(path, relative) : Check(backend_->KeyExists(root_, path));
  if (!ok) return false;
  currentPath_ = path;
  keyOpen_ = true;
  // OpenKey always opens for writing, even when the key open before it was read-only.
  readOnly_ = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  std::string path = Resolve(key);
  if (!Check(backend_->KeyExists(root_, path))) return false;
  currentPath_ = path;
  keyOpen_ = true;
  readOnly_ = true;
  return true;
}

void TRegistry::CloseKey() {
  currentPath_.clear();
  keyOpen_ = false;
  readOnly_ = false;
}

bool TRegistry::KeyExists(const std::string& key) {
  return Check(backend_->KeyExists(root_, Resolve(key)));
}

bool TRegistry::CreateKey(const std::string& key) {
  return EnsureKey(Resolve(key), key.empty() || key.front() != '\\');
}

bool TRegistry::DeleteKey(const std::string& key) {
  std::string path = Resolve(key);
  // An empty resolved path is the root key itself, which cannot be deleted.
  if (path.empty()) return Check(kRegErrorAccessDenied);
  // Existence is checked first, so a missing key reports the KeyExists error code.
  if (!Check(backend_->KeyExists(root_, path))) return false;
  if (key.front() != '\\' && keyOpen_ && readOnly_) return Check(kRegErrorAccessDenied);
  return Check(backend_->Apply(root_, {{TRegChange::TKind::DeleteKey, path, {}, {}}}));
}

std::vector<std::string> TRegistry::GetKeyNames() {
  TRegKeyListing listing;
  // With no open key, an empty list is returned and lastError_ is left untouched.
  if (!keyOpen_ || !Check(backend_->ListKey(root_, currentPath_, listing))) return {};
  return std::move(listing.subkeys);
}

std::vector<std::string> TRegistry::GetValueNames() {
  TRegKeyListing listing;
  if (!keyOpen_ || !Check(backend_->ListKey(root_, currentPath_, listing))) return {};
  return std::move(listing.values);
}

std::optional<TRegValue> TRegistry::ReadValue(const std::string& name) {
  if (!keyOpen_) {
    lastError_ = kRegErrorInvalidHandle;
    return std::nullopt;
  }
  TRegValue value;
  if (!Check(backend_->ReadValue(root_, currentPath_, name, value))) return std::nullopt;
  return value;
}

bool TRegistry::ValueExists(const std::string& name) {
  return ReadValue(name).has_value();
}

bool TRegistry::DeleteValue(const std::string& name) {
  if (!keyOpen_) return Check(kRegErrorInvalidHandle);
  if (readOnly_) return Check(kRegErrorAccessDenied);
  // ValueExists records the ReadValue error, so a missing value returns false with that code in
  // lastError_.
  if (!ValueExists(name)) return false;
  return Check(backend_->Apply(root_, {{TRegChange::TKind::DeleteValue, currentPath_, name, {}}}));
}

std::optional<TRegDataType> TRegistry::GetDataType(const std::string& name) {
  auto value = ReadValue(name);
  if (!value) return std::nullopt;
  return value->type;
}

long TRegistry::GetDataSize(const std::string& name) {
  auto value = ReadValue(name);
  // Returns -1 for a missing value; otherwise the size counts every stored byte, including any
  // terminator.
  return value ? static_cast<long>(value->data.size()) : -1;
}

std::string TRegistry::ReadString(const std::string& name) {
  auto value = ReadValue(name);
  if (!value) return {};
  if (value->type != TRegDataType::String && value->type != TRegDataType::ExpandString) {
    InvalidType(name);
  }
  // The text ends at the first zero byte, as a C string does.
  const auto* bytes = reinterpret_cast<const char*>(value->data.data());
  // strnlen is bounded by the data size, so data with no terminator ends at its last byte; 61 62
  // 00 63 reads as "ab".
  return std::string(bytes, ::strnlen(bytes, value->data.size()));
}

std::int32_t TRegistry::ReadInteger(const std::string& name) {
  auto value = ReadValue(name);
  // Unlike ReadString, a missing value also throws here.
  if (!value || value->type != TRegDataType::Integer || value->data.size() != 4) InvalidType(name);
  std::uint32_t number = 0;
  // The bytes are little-endian: 01 00 00 80 gives 0x80000001, which is -2147483647 as an int32.
  for (int i = 3; i >= 0; --i) number = (number << 8) | value->data[i];
  return static_cast<std::int32_t>(number);
}

bool TRegistry::ReadBool(const std::string& name) {
  return ReadInteger(name) != 0;
}

double TRegistry::ReadFloat(const std::string& name) {
  auto value = ReadValue(name);
  // A float is stored as 8 raw Binary bytes, so Binary data of any other length throws.
  if (!value || value->type != TRegDataType::Binary || value->data.size() != sizeof(double)) {
    InvalidType(name);
  }
  double number = 0;
  std::memcpy(&number, value->data.data(), sizeof number);
  return number;
}

std::vector<std::uint8_t> TRegistry::ReadBinaryData(const std::string& name) {
  auto value = ReadValue(name);
  // Any type the classic class did not know as text or number reads as binary.
  if (!value || value->type == TRegDataType::String || value->type == TRegDataType::ExpandString ||
      value->type == TRegDataType::Integer) {
    InvalidType(name);
  }
  return std::move(value->data);
}

void TRegistry::WriteValue(const std::string& name, const TRegValue& value) {
  int error = kRegSuccess;
  if (!keyOpen_) {
    error = kRegErrorInvalidHandle;
  } else if (readOnly_) {
    error = kRegErrorAccessDenied;
  } else if (!IsValidRegName(name) ||
             (IsTextType(value.type) &&
              !IsValidUtf8(std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                            value.data.size())))) {
    // For text types, all of the data, terminator included, must be valid UTF-8; zero bytes pass
    // that test.
    error = kRegErrorInvalidData;
  } else {
    error = backend_->Apply(root_, {{TRegChange::TKind::SetValue, currentPath_, name, value}});
  }
  // Check runs before the throw, so lastError_ holds the failing code when the exception is
  // caught.
  if (!Check(error)) SetFailed(name);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  WriteValue(name, TextValue(TRegDataType::String, value));
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  WriteValue(name, TextValue(TRegDataType::ExpandString, value));
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  auto number = static_cast<std::uint32_t>(value);
  TRegValue data{TRegDataType::Integer, {}};
  // The low byte comes first, matching ReadInteger; -1 is stored as FF FF FF FF.
  for (int i = 0; i < 4; ++i) data.data.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
  WriteValue(name, data);
}

void TRegistry::WriteBool(const std::string& name, bool value) {
  WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteFloat(const std::string& name, double value) {
  TRegValue data{TRegDataType::Binary, std::vector<std::uint8_t>(sizeof value)};
  // The double is copied in the host's byte order, the same layout ReadFloat copies back.
  std::memcpy(data.data.data(), &value, sizeof value);
  WriteValue(name, data);
}

void TRegistry::WriteBinaryData(const std::string& name, const std::vector<std::uint8_t>& value) {
  WriteValue(name, {TRegDataType::Binary, value});
}

}  // namespace quenlar
