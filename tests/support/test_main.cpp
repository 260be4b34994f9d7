// The main of every test program: before any test runs, the machine root is a temporary folder
// of this run, both in the environment (for the programs a test starts) and in the process
// context, so that no test, run as root or not, ever writes to the real machine root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/system/process_context.h"
#include "temp_dir.h"

namespace quenlar {
namespace {

class TTestMachineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    root_ = std::make_unique<TTempDir>();
    setenv(kMachineRootVariable, root_->Path().c_str(), 1);
    // Lookups stay inside the machine unless the run asks otherwise.
    setenv(kNameLookupVariable, "lab", 0);
    StartProcessContext();
  }
  void TearDown() override { root_.reset(); }

 private:
  std::unique_ptr<TTempDir> root_;
};

}  // namespace
}  // namespace quenlar

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new quenlar::TTestMachineEnvironment);
  return RUN_ALL_TESTS();
}
