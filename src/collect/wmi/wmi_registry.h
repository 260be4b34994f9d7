#pragma once
// A computer's registry read through WMI's registry provider ("StdRegProv" of root\default),
// in the provider's default view or explicitly in its 32-bit or 64-bit view.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collect/wmi/wmi_component.h"

namespace quenlar {

enum class TProviderArch { raDefault, ra32bit, ra64bit };

// Predefined hive handle values.
constexpr std::uint32_t kHKeyCurrentUser = 0x80000001;
constexpr std::uint32_t kHKeyLocalMachine = 0x80000002;
constexpr std::uint32_t kHKeyUsers = 0x80000003;

// Registry value types as the provider reports them.
constexpr int kRegSz = 1;
constexpr int kRegExpandSz = 2;
constexpr int kRegBinary = 3;
constexpr int kRegDWord = 4;
constexpr int kRegMultiSz = 7;

// A value read by its registry type.
struct TWmiRegValue {
  enum class TKind { Null, Empty, String, ExpandString, Binary, DWord, MultiString };
  TKind Kind = TKind::Null;  // Null: no such value name; Empty: unread type or failed read
  std::string Text;
  std::vector<std::string> Texts;
  std::vector<std::uint8_t> Bytes;
  std::uint32_t DWord = 0;
  bool operator==(const TWmiRegValue&) const = default;
};

struct TWmiRegValueName {
  std::string Name;  // empty: the key's default value
  int Type = kRegSz;
  bool operator==(const TWmiRegValueName&) const = default;
};

class TWmiRegistry : public TWmiComponent {
 public:
  TWmiRegistry();
  ~TWmiRegistry() override;

  std::uint32_t RootKey() const { return rootKey_; }
  void SetRootKey(std::uint32_t rootKey);
  const std::string& CurrentPath() const { return currentPath_; }
  void SetCurrentPath(const std::string& path);
  TProviderArch ProviderArch() const { return providerArch_; }
  void SetProviderArch(TProviderArch arch);

  // Registry errors (such as a key that does not exist) read as nothing; failed WMI calls
  // raise TWmiException. On an inactive component the three lookups find nothing and the
  // value reads raise TWmiException "Component is not Active.".
  bool KeyExists(const std::string& path);
  bool ValueExists(const std::string& name);
  const std::vector<std::string>& GetSubKeys();  // names under CurrentPath
  const std::vector<TWmiRegValueName>& GetValueNames();
  std::string ReadString(const std::string& name);
  // Binary data taken as null-terminated UTF-16LE text.
  std::string ReadBinaryAsText(const std::string& name);
  TWmiRegValue GetValue(const std::string& name);

 protected:
  void Deactivated() override;

 private:
  // nullptr when inactive.
  TStdRegProv* Provider();
  TStdRegProv& ActiveProvider();  // raises when inactive
  void ClearCaches();

  std::uint32_t rootKey_ = kHKeyLocalMachine;
  std::string currentPath_;
  TProviderArch providerArch_ = TProviderArch::raDefault;

  std::shared_ptr<TStdRegProv> provider_;
  std::unique_ptr<TWmiServices> viewServices_;  // the separate connection of a fixed view
  bool subKeysRead_ = false;
  std::vector<std::string> subKeys_;
  bool valueNamesRead_ = false;
  std::vector<TWmiRegValueName> valueNames_;
};

}  // namespace quenlar
