/*
 * Answers WMI registry-provider calls for a lab host by forwarding each one to a store-backed
 * provider over the host's hives. Before forwarding, it applies the host's simulated delay and its
 * WMI-registry denial fault. Every override wraps its forwarding call in a lambda and hands it to
 * Answer. Answer waits first, then either returns a denied result or runs the lambda.
 */
#include "lab/lab_wmi_registry.h"

#include "lab/lab_delay.h"
#include "lab/lab_registry_backend.h"
#include "platform/wmi/local_wmi.h"

namespace quenlar {

namespace {

constexpr std::uint32_t kAccessDenied = 5;

class TLabWmiRegistry final : public TStdRegProv {
 public:
  // hives_ is built after host_ because host_ is declared first. The factory captures host_ rather
  // than the moved-from parameter, so swapping the two field declarations would hand it an empty
  // pointer. The factory passes answerDelay false, leaving the single wait to Answer.
  TLabWmiRegistry(std::shared_ptr<const TLabHost> host, TRegProvArch arch)
      : host_(std::move(host)),
        hives_(StoreRegistryProvider(
            [host = host_](TRootKey) { return LabHiveStore(host, /*answerDelay=*/false); }, arch)) {
  }

  TRegProvResult EnumKey(std::uint32_t hive, const std::string& key) override {
    return Answer([&] { return hives_->EnumKey(hive, key); });
  }
  TRegProvResult EnumValues(std::uint32_t hive, const std::string& key) override {
    return Answer([&] { return hives_->EnumValues(hive, key); });
  }
  TRegProvResult GetStringValue(std::uint32_t hive, const std::string& key,
                                const std::string& name) override {
    return Answer([&] { return hives_->GetStringValue(hive, key, name); });
  }
  TRegProvResult GetExpandedStringValue(std::uint32_t hive, const std::string& key,
                                        const std::string& name) override {
    return Answer([&] { return hives_->GetExpandedStringValue(hive, key, name); });
  }
  TRegProvResult GetBinaryValue(std::uint32_t hive, const std::string& key,
                                const std::string& name) override {
    return Answer([&] { return hives_->GetBinaryValue(hive, key, name); });
  }
  TRegProvResult GetDWORDValue(std::uint32_t hive, const std::string& key,
                               const std::string& name) override {
    return Answer([&] { return hives_->GetDWORDValue(hive, key, name); });
  }
  TRegProvResult GetMultiStringValue(std::uint32_t hive, const std::string& key,
                                     const std::string& name) override {
    return Answer([&] { return hives_->GetMultiStringValue(hive, key, name); });
  }

 private:
  // The delay comes before the fault check, so a denied call still costs the host's full delay. A
  // denied result carries only ReturnValue 5 and no data. The lambda captures the caller's
  // arguments by reference and runs synchronously here.
  template <class TCall>
  TRegProvResult Answer(TCall call) {
    LabHostDelay(*host_);
    if (host_->faults.wmiRegistryDenied) {
      TRegProvResult denied;
      denied.ReturnValue = kAccessDenied;
      return denied;
    }
    return call();
  }

  std::shared_ptr<const TLabHost> host_;
  std::shared_ptr<TStdRegProv> hives_;
};

}  // namespace

std::shared_ptr<TStdRegProv> LabWmiRegistryProvider(std::shared_ptr<const TLabHost> host,
                                                    TRegProvArch arch) {
  return std::make_shared<TLabWmiRegistry>(std::move(host), arch);
}

}  // namespace quenlar
