#pragma once
// Sets an environment variable for the life of the object, then restores it. A variable of the
// process settings (QUENLAR_MACHINE_ROOT, QUENLAR_LAB_DIR, QUENLAR_NAME_LOOKUP,
// QUENLAR_UNC_ROOT, QUENLAR_MAILSLOT_PORT_OFFSET, QUENLAR_MAILSLOT_BROADCAST) is read into the
// process context again both times, so the code under test sees it as a program started with it
// would. Programs a test starts inherit the environment.
#include <optional>
#include <string>

#include "scoped_context.h"

namespace quenlar {

// The environment part alone: sets the variable, and puts the old value back on Restore or at
// the end of its life.
class TEnvVariable {
 public:
  TEnvVariable(const char* name, const std::string& value);
  ~TEnvVariable() { Restore(); }
  TEnvVariable(const TEnvVariable&) = delete;
  TEnvVariable& operator=(const TEnvVariable&) = delete;
  void Restore();
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  std::optional<std::string> saved_;
  bool restored_ = false;
};

class TScopedEnv {
 public:
  TScopedEnv(const char* name, const std::string& value) : variable_(name, value) {
    RereadProcessSetting(variable_.Name());
  }
  ~TScopedEnv() {
    variable_.Restore();
    RereadProcessSetting(variable_.Name());
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  TEnvVariable variable_;
};

}  // namespace quenlar
