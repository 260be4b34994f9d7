// WMI's registry provider on a lab host and the host's remote registry fail independently, each
// with its own fault, as on Windows; one provider call waits the host's delay once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "lab/lab_backends.h"
#include "lab_fixture.h"
#include "platform/registry/registry.h"
#include "platform/wmi/wmi_services.h"
#include "util/clock_for_tests.h"

namespace quenlar {
namespace {

constexpr std::uint32_t kHklm = 0x80000002;
const char* const kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// The fixture lab with PC1's [Faults] section set to `faults`, installed for the object's life.
class TFaultyLab {
 public:
  explicit TFaultyLab(const std::string& faults) {
    fixture_.Write("hosts/PC1.ini", std::string(kFixtureHost1) + "\n[Faults]\n" + faults);
    InstallLabBackends(fixture_.Dir());
  }
  ~TFaultyLab() { RemoveLabBackends(); }
  TFaultyLab(const TFaultyLab&) = delete;
  TFaultyLab& operator=(const TFaultyLab&) = delete;

 private:
  TLabFixture fixture_;
};

std::shared_ptr<TStdRegProv> Pc1Provider() {
  TWmiConnectParams params;
  params.MachineName = "PC1";
  params.NameSpace = "root\\default";
  return ConnectWmiServices(params)->RegistryProvider(TRegProvArch::Default);
}

// 0 when the remote registry of PC1 reads its key, otherwise the error.
int RemoteRegistryError() {
  TRegistry registry(TRootKey::LocalMachine);
  if (!registry.RegistryConnect("\\\\PC1")) return registry.LastError();
  if (!registry.OpenKeyReadOnly(kCurrentVersion)) return registry.LastError();
  return 0;
}

TEST(LabWmiRegistryTest, EachPathHasItsOwnFault) {
  struct TCase {
    const char* faults;
    std::uint32_t provider;  // ReturnValue of a provider read
    int remote;              // error of a remote registry read
  };
  const TCase cases[] = {
      {"", 0, 0},
      {"registry_denied = yes\n", 0, 5},
      {"wmi_registry_denied = yes\n", 5, 0},
      {"registry_denied = yes\nwmi_registry_denied = yes\n", 5, 5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.faults);
    TFaultyLab lab(c.faults);
    TRegProvResult keys = Pc1Provider()->EnumKey(kHklm, kCurrentVersion);
    EXPECT_EQ(keys.ReturnValue, c.provider);
    EXPECT_EQ(keys.HasValue, c.provider == 0);
    EXPECT_EQ(RemoteRegistryError(), c.remote);
  }
}

TEST(LabWmiRegistryTest, OneProviderCallWaitsTheDelayOnce) {
  TFaultyLab lab("delay_ms = 1000\n");
  std::shared_ptr<TStdRegProv> provider = Pc1Provider();
  TTestClockScope clock;
  TRegProvResult name = provider->GetStringValue(kHklm, kCurrentVersion, "CurrentVersion");
  EXPECT_EQ(name.ReturnValue, 0u);
  EXPECT_EQ(name.Text, "5.2");
  TRegProvResult values = provider->EnumValues(kHklm, kCurrentVersion);
  EXPECT_EQ(values.ReturnValue, 0u);
  TRegProvResult missing = provider->GetStringValue(kHklm, kCurrentVersion, "NoSuchValue");
  EXPECT_EQ(missing.ReturnValue, 2u);  // not found, but the call still crossed the network
  EXPECT_EQ(clock.Elapsed(), std::chrono::milliseconds(3000));
}

}  // namespace
}  // namespace quenlar
