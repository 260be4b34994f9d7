/*
 * Provides a fake WMI backend for tests. A factory installs one fake connector as the WMI backend
 * of the local, lab and other tables. Each Connect records its parameters and returns services
 * that log every query and registry-provider request in the shared world, then answer from that
 * world. Failure codes set in the world make the connect, query or provider calls throw
 * EWbemError. The fake registry provider finds keys by upper-cased path and values by
 * case-insensitive name, and each typed getter answers only when the stored type matches. Free
 * functions build the WMI values, properties and objects that tests put into the world.
 */
#include "fake_wmi.h"

#include "platform/wmi/wmi_connector.h"
#include "util/string_utils.h"

namespace quenlar::testing {

namespace {

// This is the only non-zero code the fake registry calls return, whether the key is missing or the
// value is missing or has another type.
constexpr std::uint32_t kNotFound = 2;

class TFakeServices : public TWmiServices {
 public:
  // LiveServices goes up here and down in the destructor, so a test can check that every service
  // it got was released.
  explicit TFakeServices(TFakeWmiWorld& world) : world_(world) { ++world_.LiveServices; }
  ~TFakeServices() override { --world_.LiveServices; }

  std::vector<TWmiObject> ExecQuery(const std::string& wql) override {
    world_.Queries.push_back(wql);
    // The query is recorded before the failure check, so failed queries also appear in Queries.
    // Every query gets the same Rows, whatever its WQL text.
    if (world_.QueryFailCode) throw EWbemError(*world_.QueryFailCode, "query failed");
    return world_.Rows;
  }
  std::shared_ptr<TStdRegProv> RegistryProvider(TRegProvArch arch) override {
    world_.ProviderArchs.push_back(arch);
    // The requested architecture is logged, but the same shared Registry comes back for any
    // architecture.
    return world_.Registry;
  }

 private:
  TFakeWmiWorld& world_;
};

class TFakeWmiConnector : public TWmiConnector {
 public:
  explicit TFakeWmiConnector(TFakeWmiWorld& world) : world_(world) {}
  std::unique_ptr<TWmiServices> Connect(const TWmiConnectParams& params) override {
    // The parameters are recorded even when the connection is then refused.
    world_.Connects.push_back(params);
    if (world_.ConnectFailCode) throw EWbemError(*world_.ConnectFailCode, "refused");
    return std::make_unique<TFakeServices>(world_);
  }

 private:
  TFakeWmiWorld& world_;
};

}  // namespace

TFakeWmiFactory::TFakeWmiFactory() {
  // Services keep a reference to World, a member of this factory, so they must not outlive it.
  auto connector = std::make_shared<TFakeWmiConnector>(World);
  // Setting the WMI entry of all three tables sends local, lab and other computers alike to the
  // same fake connector.
  scope_ = std::make_unique<TScopedBackends>([&](TBackendTable& table) {
    table.local.wmi = connector;
    table.lab.wmi = connector;
    table.other.wmi = connector;
  });
}

TFakeWmiFactory::~TFakeWmiFactory() = default;

const TFakeRegKey* TFakeRegProv::Find(const std::string& method, std::uint32_t hive,
                                      const std::string& key) {
  // The call is recorded before FailCode is checked, so calls that throw are logged too. Keys are
  // matched by their upper-cased path, and the hive plays no part in the lookup.
  Calls.push_back({method, hive, key});
  if (FailCode) throw EWbemError(*FailCode, "provider failed");
  auto it = Keys.find(UpperCase(key));
  return it == Keys.end() ? nullptr : &it->second;
}

const TFakeRegValue* TFakeRegProv::FindValue(const std::string& method, std::uint32_t hive,
                                             const std::string& key, const std::string& name) {
  const TFakeRegKey* found = Find(method, hive, key);
  if (!found) return nullptr;
  for (const TFakeRegValue& value : found->Values) {
    // The first value whose name matches, ignoring case, wins if names repeat.
    if (SameText(value.Name, name)) return &value;
  }
  return nullptr;
}

TRegProvResult TFakeRegProv::EnumKey(std::uint32_t hive, const std::string& key) {
  const TFakeRegKey* found = Find("EnumKey", hive, key);
  // A missing key gives a result that holds only the not-found code, with no names.
  if (!found) return {kNotFound};
  TRegProvResult result;
  result.Names = found->SubKeys;
  return result;
}

TRegProvResult TFakeRegProv::EnumValues(std::uint32_t hive, const std::string& key) {
  const TFakeRegKey* found = Find("EnumValues", hive, key);
  if (!found) return {kNotFound};
  TRegProvResult result;
  for (const TFakeRegValue& value : found->Values) {
    result.Names.push_back(value.Name);
    result.Types.push_back(value.Type);
  }
  return result;
}

TRegProvResult TFakeRegProv::GetStringValue(std::uint32_t hive, const std::string& key,
                                            const std::string& name) {
  const TFakeRegValue* value = FindValue("GetStringValue", hive, key, name);
  // Each getter accepts only its own registry type number (1 string, 2 expanded string, 3 binary,
  // 4 DWORD, 7 multi-string). A value of any other type reads exactly as a missing one.
  if (!value || value->Type != 1) return {kNotFound};
  TRegProvResult result;
  result.Text = value->Text;
  result.HasValue = true;
  return result;
}

TRegProvResult TFakeRegProv::GetExpandedStringValue(std::uint32_t hive, const std::string& key,
                                                    const std::string& name) {
  const TFakeRegValue* value = FindValue("GetExpandedStringValue", hive, key, name);
  if (!value || value->Type != 2) return {kNotFound};
  TRegProvResult result;
  result.Text = value->Text;
  result.HasValue = true;
  return result;
}

TRegProvResult TFakeRegProv::GetBinaryValue(std::uint32_t hive, const std::string& key,
                                            const std::string& name) {
  const TFakeRegValue* value = FindValue("GetBinaryValue", hive, key, name);
  if (!value || value->Type != 3) return {kNotFound};
  TRegProvResult result;
  result.Bytes = value->Bytes;
  result.HasValue = true;
  return result;
}

TRegProvResult TFakeRegProv::GetDWORDValue(std::uint32_t hive, const std::string& key,
                                           const std::string& name) {
  const TFakeRegValue* value = FindValue("GetDWORDValue", hive, key, name);
  if (!value || value->Type != 4) return {kNotFound};
  TRegProvResult result;
  result.DWord = value->DWord;
  result.HasValue = true;
  return result;
}

TRegProvResult TFakeRegProv::GetMultiStringValue(std::uint32_t hive, const std::string& key,
                                                 const std::string& name) {
  const TFakeRegValue* value = FindValue("GetMultiStringValue", hive, key, name);
  if (!value || value->Type != 7) return {kNotFound};
  TRegProvResult result;
  result.Texts = value->Texts;
  result.HasValue = true;
  return result;
}

TWmiValue NullValue(TCimType type) {
  // Only Type is set here. The other builders start from this value and clear IsNull themselves.
  TWmiValue value;
  value.Type = type;
  return value;
}

TWmiValue StrValue(std::string text) {
  return TextValue(TCimType::String, std::move(text));
}

TWmiValue IntValue(TCimType type, std::int64_t number) {
  TWmiValue value = NullValue(type);
  value.IsNull = false;
  value.Int = number;
  return value;
}

TWmiValue RealValue(TCimType type, double number) {
  TWmiValue value = NullValue(type);
  value.IsNull = false;
  value.Real = number;
  return value;
}

TWmiValue BoolValue(bool flag) {
  TWmiValue value = NullValue(TCimType::Boolean);
  value.IsNull = false;
  value.Bool = flag;
  return value;
}

TWmiValue TextValue(TCimType type, std::string text) {
  TWmiValue value = NullValue(type);
  value.IsNull = false;
  value.Text = std::move(text);
  return value;
}

TWmiValue ArrayValue(TCimType type, std::vector<TWmiValue> items) {
  TWmiValue value = NullValue(type);
  value.IsNull = false;
  value.IsArray = true;
  value.Items = std::move(items);
  return value;
}

TWmiObject MakeObject(std::vector<TWmiProperty> properties) {
  TWmiObject object;
  // Every object carries this same class name, whichever query returned it.
  object.ClassName = "Test_Class";
  object.Properties = std::move(properties);
  return object;
}

TWmiProperty Prop(std::string name, TWmiValue value) {
  TWmiProperty property;
  property.Name = std::move(name);
  property.Value = std::move(value);
  return property;
}

}  // namespace quenlar::testing
