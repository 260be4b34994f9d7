#pragma once
// A connection to one computer's WMI namespace, and the registry provider class of
// "root\default". Connecting is routed by the computer's name: this computer answers from its
// own state (the local provider), a lab host from the lab, any other computer fails as an
// unreachable Windows computer does (RPC server unavailable).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wmi/wbem_error.h"
#include "platform/wmi/wmi_object.h"

namespace quenlar {

// What a StdRegProv method returns: ReturnValue 0 on success, a Windows registry error code
// (2 = not found) otherwise; the out-parameters of the method that was called.
struct TRegProvResult {
  std::uint32_t ReturnValue = 0;
  std::vector<std::string> Names;   // EnumKey sNames, EnumValues sNames
  std::vector<std::int32_t> Types;  // EnumValues Types
  std::string Text;                 // GetStringValue / GetExpandedStringValue sValue
  std::vector<std::string> Texts;   // GetMultiStringValue sValue
  std::vector<std::uint8_t> Bytes;  // GetBinaryValue uValue
  std::uint32_t DWord = 0;          // GetDWORDValue uValue
  bool HasValue = false;            // the out-parameter was set (not null)
};

// The view of the registry provider: the provider's default, or the 32-bit or 64-bit view.
enum class TRegProvArch { Default = 0, Bits32 = 32, Bits64 = 64 };

class TStdRegProv {
 public:
  virtual ~TStdRegProv() = default;
  // hive: a predefined key handle value (0x80000002 = HKEY_LOCAL_MACHINE, 0x80000003 =
  // HKEY_USERS, 0x80000001 = HKEY_CURRENT_USER).
  virtual TRegProvResult EnumKey(std::uint32_t hive, const std::string& key) = 0;
  virtual TRegProvResult EnumValues(std::uint32_t hive, const std::string& key) = 0;
  virtual TRegProvResult GetStringValue(std::uint32_t hive, const std::string& key,
                                        const std::string& name) = 0;
  virtual TRegProvResult GetExpandedStringValue(std::uint32_t hive, const std::string& key,
                                                const std::string& name) = 0;
  virtual TRegProvResult GetBinaryValue(std::uint32_t hive, const std::string& key,
                                        const std::string& name) = 0;
  virtual TRegProvResult GetDWORDValue(std::uint32_t hive, const std::string& key,
                                       const std::string& name) = 0;
  virtual TRegProvResult GetMultiStringValue(std::uint32_t hive, const std::string& key,
                                             const std::string& name) = 0;
};

class TWmiServices {
 public:
  virtual ~TWmiServices() = default;
  // Runs a WQL query; raises EWbemError (invalid query 0x80041017, invalid class 0x80041010,
  // access denied, …).
  virtual std::vector<TWmiObject> ExecQuery(const std::string& wql) = 0;
  // The registry provider of this connection's computer in the given view; raises EWbemError
  // when this namespace has none.
  virtual std::shared_ptr<TStdRegProv> RegistryProvider(TRegProvArch arch) = 0;
};

struct TWmiConnectParams {
  std::string MachineName;  // empty = this computer; "\\NAME" or "NAME"
  std::string NameSpace = "root\\cimv2";
  std::string UserName;
  std::string Password;
  std::string Locale;
  std::string Authority;
  std::vector<std::pair<std::string, std::string>> Options;  // named context values
};

// Raises EWbemError: 0x800706BA for an unreachable computer, 0x8004100E for an unknown
// namespace, 0x80041064 for credentials given on a local connection.
std::unique_ptr<TWmiServices> ConnectWmiServices(const TWmiConnectParams& params);

}  // namespace quenlar
