// A slow lab host's delay runs on the system's clock: under a test clock every call it answers
// moves virtual time by exactly its delay, and the test does not wait for it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "lab/lab_backends.h"
#include "lab_fixture.h"
#include "platform/wmi/wmi_services.h"
#include "util/clock_for_tests.h"

namespace quenlar {
namespace {

// The fixture lab with its online host PC1 delaying every call it answers by `delayMs`,
// installed on the lab route for the life of the object.
class TSlowLab {
 public:
  explicit TSlowLab(int delayMs) {
    fixture_.Write("hosts/PC1.ini", std::string(kFixtureHost1) +
                                        "\n[Faults]\ndelay_ms = " + std::to_string(delayMs) + "\n");
    InstallLabBackends(fixture_.Dir());
  }
  ~TSlowLab() { RemoveLabBackends(); }
  TSlowLab(const TSlowLab&) = delete;
  TSlowLab& operator=(const TSlowLab&) = delete;

 private:
  TLabFixture fixture_;
};

std::unique_ptr<TWmiServices> ConnectPc1() {
  TWmiConnectParams params;
  params.MachineName = "\\\\PC1";
  return ConnectWmiServices(params);
}

TEST(LabDelayClockTest, EachCallTheHostAnswersMovesVirtualTimeByItsDelay) {
  struct TCase {
    const char* name;
    int delayMs;
    std::function<void()> calls;
    int answered;  // calls the host answers, each after its delay
  };
  const TCase cases[] = {
      {"WMI connection", 30000, [] { ConnectPc1(); }, 1},
      {"WMI connection and query", 30000,
       [] { EXPECT_EQ(ConnectPc1()->ExecQuery("SELECT * FROM Win32_OperatingSystem").size(), 1u); },
       2},
      {"WMI connection without delay", 0, [] { ConnectPc1(); }, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TSlowLab lab(c.delayMs);
    TTestClockScope clock;
    const TDateTime before = Now();
    c.calls();
    const auto expected = std::chrono::milliseconds(c.delayMs) * c.answered;
    EXPECT_EQ(clock.Elapsed(), expected);
    EXPECT_EQ(MilliSecondsBetween(before, Now()), expected.count());
  }
}

}  // namespace
}  // namespace quenlar
