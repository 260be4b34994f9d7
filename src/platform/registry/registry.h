#pragma once
// The registry: a store of named, typed values under hierarchical keys, one store per computer.
// The local computer's hives are .reg text files under the machine root; a computer of the lab
// network answers from its own hives; any other computer is unreachable.
//
// A TRegistry works like the original tool set's registry class: choose a root key, optionally
// connect to another computer, open a key, read and write its values. Every read sees the
// current file contents; every write is atomic and serialised between processes.
// One TRegistry object is used by one thread at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/exception.h"

namespace quenlar {

QUENLAR_DECLARE_EXCEPTION(ERegistryException, Exception);

// The registry value types, numbered as Windows numbers them.
enum class TRegDataType : std::uint32_t {
  None = 0,
  String = 1,
  ExpandString = 2,
  Binary = 3,
  Integer = 4,  // 32-bit little-endian
  IntegerBigEndian = 5,
  Link = 6,
  MultiString = 7,
  ResourceList = 8,
  FullResourceDescriptor = 9,
  ResourceRequirementsList = 10,
  QWord = 11,
};

enum class TRootKey { LocalMachine, CurrentUser, Users, ClassesRoot, CurrentConfig };

// A value as the single-byte interface sees it: string types hold UTF-8 bytes with their
// terminating zero byte(s) (a multi-string ends with one more zero byte); numbers are
// little-endian.
struct TRegValue {
  TRegDataType type = TRegDataType::None;
  std::vector<std::uint8_t> data;
  friend bool operator==(const TRegValue&, const TRegValue&) = default;
};

class TRegistryBackend;

class TRegistry {
 public:
  explicit TRegistry(TRootKey root = TRootKey::CurrentUser);
  virtual ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  TRootKey RootKey() const { return root_; }
  void SetRootKey(TRootKey root);  // closes the open key
  // Routes later calls to the named computer ("\\NAME" or "NAME"; empty, "." or this computer's
  // name mean the local store). Returns false and sets LastError() when it cannot be reached.
  bool RegistryConnect(const std::string& computerName);
  // Routes later calls to `store`, a store a connector already gave (never nullptr).
  void ConnectStore(std::shared_ptr<TRegistryBackend> store);
  int LastError() const { return lastError_; }  // Windows error code of the last failure

  // Key paths are relative to the root key (or, when one is open and the path does not start
  // with a backslash, to the open key); letters compare without case.
  bool OpenKey(const std::string& key, bool canCreate);
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  const std::string& CurrentPath() const { return currentPath_; }
  bool HasCurrentKey() const { return keyOpen_; }

  bool KeyExists(const std::string& key);
  bool CreateKey(const std::string& key);
  bool DeleteKey(const std::string& key);    // the key and everything under it
  std::vector<std::string> GetKeyNames();    // subkeys of the open key
  std::vector<std::string> GetValueNames();  // values of the open key

  bool ValueExists(const std::string& name);
  bool DeleteValue(const std::string& name);
  std::optional<TRegDataType> GetDataType(const std::string& name);
  long GetDataSize(const std::string& name);  // bytes, -1 when the value is missing

  // Typed reads raise ERegistryException "Invalid data type for '<name>'" when the value is
  // missing or of another type; ReadString returns "" for a missing value.
  std::string ReadString(const std::string& name);  // String or ExpandString
  std::int32_t ReadInteger(const std::string& name);
  bool ReadBool(const std::string& name);     // an Integer, non-zero = true
  double ReadFloat(const std::string& name);  // Binary of 8 bytes
  // Binary, and any type other than String, ExpandString and Integer (as the classic class).
  std::vector<std::uint8_t> ReadBinaryData(const std::string& name);

  // Writes raise ERegistryException "Failed to set data for '<name>'" when the key is
  // read-only or not open, or the store cannot be written.
  void WriteString(const std::string& name, const std::string& value);
  void WriteExpandString(const std::string& name, const std::string& value);
  void WriteInteger(const std::string& name, std::int32_t value);
  void WriteBool(const std::string& name, bool value);
  void WriteFloat(const std::string& name, double value);  // Binary of 8 bytes
  void WriteBinaryData(const std::string& name, const std::vector<std::uint8_t>& value);

  // Raw access for helpers that build values themselves (multi-strings).
  std::optional<TRegValue> ReadValue(const std::string& name);
  void WriteValue(const std::string& name, const TRegValue& value);

 private:
  std::string Resolve(const std::string& key) const;
  bool Check(int error);  // records the error; true on success
  bool EnsureKey(const std::string& path, bool relative);

  TRootKey root_;
  std::shared_ptr<TRegistryBackend> backend_;
  std::string currentPath_;
  bool keyOpen_ = false;
  bool readOnly_ = false;
  int lastError_ = 0;
};

// The name a root key has in .reg files ("HKEY_LOCAL_MACHINE" …) and its parse.
std::string RootKeyName(TRootKey root);
std::optional<TRootKey> RootKeyFromName(const std::string& name);  // also HKLM, HKCU, …

// The Windows wording of an error code the registry answers with (LastError()).
std::string RegistryErrorText(int code);

// The .reg text (REGEDIT 5) of a key of this computer and everything under it, as regedit
// exports it; raises ERegistryException when the key does not exist.
std::string ExportRegistryKey(TRootKey root, const std::string& key);
// Applies .reg text to this computer's registry: keys are created and values set; "[-KEY]"
// removes a key with everything under it and "name"=- removes a value. Raises
// ERegistryException naming the file and line of malformed text, or what could not be changed.
void ImportRegistryText(std::string_view bytes, const std::string& fileName);

}  // namespace quenlar
