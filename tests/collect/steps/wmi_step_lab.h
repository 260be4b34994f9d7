#pragma once
// A lab with one host per test, written from its facts and WMI overrides, and a runner that
// connects to it and runs one WMI step into a fresh record, recording what the step logs.
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../lab/lab_fixture.h"
#include "../../lab/scoped_lab.h"
#include "collect/collection_target.h"
#include "collect/wmi/wmi_connection.h"
#include "collect/wmi/wmi_query.h"
#include "log_recorder.h"
#include "scoped_env.h"
#include "temp_dir.h"
#include "util/exception.h"

namespace quenlar {

using TWmiStep = void (*)(TWmiQuery&, TCollectionTarget&);

// What one step left behind.
struct TWmiStepRun {
  TMachineInfoRec_QS2 Rec;
  std::vector<TLoggedLine> Lines;
  std::string Raised;  // the error text that left the step, empty when none did
};

class TWmiStepLab {
 public:
  // Writes hosts/<name>.ini; with `overrides`, also the WMI instance file the host names.
  void Host(const std::string& name, const std::string& facts, const std::string& overrides = "") {
    std::string text = facts;
    if (!overrides.empty()) {
      std::filesystem::create_directories(lab_.Dir() / "hosts" / (name + ".d"));
      lab_.Write("hosts/" + name + ".d/edge.wmi", overrides);
      text += "\n[Overrides]\nwmi = edge.wmi\n";
    }
    lab_.Write("hosts/" + name + ".ini", text);
  }

  // Runs `step` on `computer` (a lab host, or "." for this computer) into `start`.
  TWmiStepRun Run(TWmiStep step, const std::string& computer, TMachineInfoRec_QS2 start = {}) {
    TScopedLab scoped(lab_.Dir());
    TWmiConnection connection;
    connection.SetMachineName(computer == "." ? "" : "\\\\" + computer);
    connection.Open();
    TWmiQuery query;
    query.SetConnection(&connection);
    TLogRecorder recorder;
    TWmiStepRun run;
    run.Rec = std::move(start);
    TCollectionTarget target{computer, run.Rec, recorder.Log()};
    try {
      step(query, target);
    } catch (const std::exception& error) {
      run.Raised = DescribeException(error);
    }
    EXPECT_FALSE(query.Active()) << "the step leaves its query closed";
    run.Lines = recorder.Lines();
    return run;
  }

 private:
  TTempDir root_;
  TScopedEnv machineRoot_{"QUENLAR_MACHINE_ROOT", root_.Path().string()};
  TLabFixture lab_;
};

// The [Host] and [Server] sections every test host starts with.
inline std::string HostHead(const std::string& name, const std::string& type = "0x00011003",
                            const std::string& address = "127.1.0.20") {
  return "[Host]\nname = " + name + "\ndomain = DEMO\naddress = " + address +
         "\n\n[Server]\nplatform_id = 500\nversion_major = 5\nversion_minor = 1\ntype = " + type +
         "\n";
}

inline TLoggedLine Line(const std::string& msg, int level, const std::string& step,
                        const std::string& computer) {
  return TLoggedLine{msg, level, "TCollectionManager." + step, computer};
}

}  // namespace quenlar
