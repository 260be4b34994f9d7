#pragma once
// In-memory WMI for the client layer's tests: a services object answering queries with given
// objects, a registry provider over a small key tree, and a WMI backend that records every
// connection the layer makes.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collect/wmi/wmi_component.h"
#include "platform/wmi/wmi_services.h"
#include "scoped_context.h"

namespace quenlar::testing {

struct TFakeRegValue {
  std::string Name;
  int Type = 1;
  std::string Text;
  std::vector<std::string> Texts;
  std::vector<std::uint8_t> Bytes;
  std::uint32_t DWord = 0;
};

struct TFakeRegKey {
  std::vector<std::string> SubKeys;
  std::vector<TFakeRegValue> Values;
};

struct TFakeRegCall {
  std::string Method;
  std::uint32_t Hive = 0;
  std::string Key;
  bool operator==(const TFakeRegCall&) const = default;
};

class TFakeRegProv : public TStdRegProv {
 public:
  std::map<std::string, TFakeRegKey> Keys;  // by upper-cased path
  std::vector<TFakeRegCall> Calls;
  std::optional<std::int32_t> FailCode;  // every call raises EWbemError with it

  TRegProvResult EnumKey(std::uint32_t hive, const std::string& key) override;
  TRegProvResult EnumValues(std::uint32_t hive, const std::string& key) override;
  TRegProvResult GetStringValue(std::uint32_t hive, const std::string& key,
                                const std::string& name) override;
  TRegProvResult GetExpandedStringValue(std::uint32_t hive, const std::string& key,
                                        const std::string& name) override;
  TRegProvResult GetBinaryValue(std::uint32_t hive, const std::string& key,
                                const std::string& name) override;
  TRegProvResult GetDWORDValue(std::uint32_t hive, const std::string& key,
                               const std::string& name) override;
  TRegProvResult GetMultiStringValue(std::uint32_t hive, const std::string& key,
                                     const std::string& name) override;

 private:
  const TFakeRegKey* Find(const std::string& method, std::uint32_t hive, const std::string& key);
  const TFakeRegValue* FindValue(const std::string& method, std::uint32_t hive,
                                 const std::string& key, const std::string& name);
};

// What the fake computer holds; shared by every services object the factory hands out.
struct TFakeWmiWorld {
  std::vector<TWmiObject> Rows;
  std::optional<std::int32_t> QueryFailCode;
  std::optional<std::int32_t> ConnectFailCode;
  std::shared_ptr<TFakeRegProv> Registry = std::make_shared<TFakeRegProv>();
  std::vector<TWmiConnectParams> Connects;
  std::vector<std::string> Queries;
  std::vector<TRegProvArch> ProviderArchs;
  int LiveServices = 0;
};

// Answers every WMI connection, whichever computer it names, for the lifetime of the object:
// the fake is the WMI backend of every route of the backend table.
class TFakeWmiFactory {
 public:
  TFakeWmiFactory();
  ~TFakeWmiFactory();
  TFakeWmiFactory(const TFakeWmiFactory&) = delete;
  TFakeWmiFactory& operator=(const TFakeWmiFactory&) = delete;
  TFakeWmiWorld World;

 private:
  std::unique_ptr<TScopedBackends> scope_;
};

// Property values as WMI hands them out.
TWmiValue NullValue(TCimType type);
TWmiValue StrValue(std::string text);
TWmiValue IntValue(TCimType type, std::int64_t number);
TWmiValue RealValue(TCimType type, double number);
TWmiValue BoolValue(bool flag);
TWmiValue TextValue(TCimType type, std::string text);  // 64-bit text, date-time, reference
TWmiValue ArrayValue(TCimType type, std::vector<TWmiValue> items);

TWmiObject MakeObject(std::vector<TWmiProperty> properties);
TWmiProperty Prop(std::string name, TWmiValue value);

}  // namespace quenlar::testing
