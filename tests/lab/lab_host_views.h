#pragma once
// A lab host as the collection sees it, through the platform's own entry points: its WMI
// (ConnectWmiServices), its remote registry (TRegistry) and the lab backends for the network
// calls. Missing properties and values read as empty, as the collection reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/wmi/wmi_services.h"

namespace quenlar {

// A property's text (strings, date-times, 64-bit numbers); "" when null or missing.
inline std::string WmiText(const TWmiObject& object, const std::string& name) {
  const TWmiProperty* property = object.Find(name);
  if (property == nullptr || property->Value.IsNull) return {};
  if (property->Value.Type == TCimType::String || property->Value.Type == TCimType::DateTime ||
      property->Value.Type == TCimType::UInt64 || property->Value.Type == TCimType::SInt64) {
    return property->Value.Text;
  }
  return std::to_string(property->Value.Int);
}

inline std::int64_t WmiInt(const TWmiObject& object, const std::string& name) {
  const TWmiProperty* property = object.Find(name);
  if (property == nullptr || property->Value.IsNull) return -1;
  if (property->Value.Type == TCimType::UInt64 || property->Value.Type == TCimType::SInt64) {
    return std::stoll(property->Value.Text);
  }
  return property->Value.Int;
}

inline bool WmiBool(const TWmiObject& object, const std::string& name) {
  const TWmiProperty* property = object.Find(name);
  return property != nullptr && !property->Value.IsNull && property->Value.Bool;
}

// The elements of an array property as texts; empty when null or missing.
inline std::vector<std::string> WmiTexts(const TWmiObject& object, const std::string& name) {
  std::vector<std::string> texts;
  const TWmiProperty* property = object.Find(name);
  if (property == nullptr || property->Value.IsNull) return texts;
  for (const TWmiValue& item : property->Value.Items) {
    texts.push_back(item.Type == TCimType::String ? item.Text : std::to_string(item.Int));
  }
  return texts;
}

inline std::string First(const std::vector<std::string>& items) {
  return items.empty() ? std::string() : items.front();
}

class TLabHostViews {
 public:
  explicit TLabHostViews(const std::string& name) : unc_("\\\\" + name) {
    machineReachable_ = machine_.RegistryConnect(unc_);
    machineError_ = machine_.LastError();
    usersReachable_ = users_.RegistryConnect(unc_);
  }

  const std::string& Unc() const { return unc_; }

  // The host's WMI in "root\cimv2", connected on first use; raises EWbemError.
  TWmiServices& Wmi() {
    if (wmi_ == nullptr) {
      TWmiConnectParams params;
      params.MachineName = unc_;
      wmi_ = ConnectWmiServices(params);
    }
    return *wmi_;
  }
  std::vector<TWmiObject> Query(const std::string& wql) { return Wmi().ExecQuery(wql); }
  // The first row, or an empty object when there is none (the failure is recorded).
  TWmiObject Single(const std::string& wql) {
    std::vector<TWmiObject> rows = Query(wql);
    EXPECT_FALSE(rows.empty()) << wql;
    return rows.empty() ? TWmiObject{} : rows.front();
  }

  bool MachineReachable() const { return machineReachable_; }
  int MachineError() const { return machineError_; }

  // Local-machine hive reads, with the open-read-only-then-read pattern of the collection.
  bool KeyExists(const std::string& key) { return Open(machine_, key); }
  std::vector<std::string> SubKeys(const std::string& key) {
    return Open(machine_, key) ? machine_.GetKeyNames() : std::vector<std::string>{};
  }
  std::string ReadString(const std::string& key, const std::string& name) {
    return Open(machine_, key) ? machine_.ReadString(name) : std::string();
  }
  std::optional<TRegValue> ReadValue(const std::string& key, const std::string& name) {
    return Open(machine_, key) ? machine_.ReadValue(name) : std::nullopt;
  }
  std::optional<std::uint32_t> ReadDword(const std::string& key, const std::string& name) {
    std::optional<TRegValue> value = ReadValue(key, name);
    if (!value || value->type != TRegDataType::Integer || value->data.size() != 4) return {};
    return static_cast<std::uint32_t>(value->data[0] | (value->data[1] << 8) |
                                      (value->data[2] << 16) |
                                      (static_cast<std::uint32_t>(value->data[3]) << 24));
  }
  // A multi-string's items.
  std::vector<std::string> ReadStrings(const std::string& key, const std::string& name) {
    std::vector<std::string> items;
    std::optional<TRegValue> value = ReadValue(key, name);
    if (!value || value->type != TRegDataType::MultiString) return items;
    std::string item;
    for (std::uint8_t byte : value->data) {
      if (byte != 0) {
        item += static_cast<char>(byte);
      } else if (!item.empty()) {
        items.push_back(item);
        item.clear();
      }
    }
    return items;
  }

  // Users hive reads.
  std::vector<std::string> UserSubKeys() {
    return Open(users_, "") ? users_.GetKeyNames() : std::vector<std::string>{};
  }
  bool UserKeyExists(const std::string& key) { return Open(users_, key); }
  std::string ReadUserString(const std::string& key, const std::string& name) {
    return Open(users_, key) ? users_.ReadString(name) : std::string();
  }

 private:
  static bool Open(TRegistry& registry, const std::string& key) {
    registry.CloseKey();
    return registry.OpenKeyReadOnly("\\" + key);
  }

  std::string unc_;
  TRegistry machine_{TRootKey::LocalMachine};
  TRegistry users_{TRootKey::Users};
  bool machineReachable_ = false, usersReachable_ = false;
  int machineError_ = 0;
  std::unique_ptr<TWmiServices> wmi_;
};

}  // namespace quenlar
