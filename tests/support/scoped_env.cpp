/*
 * Sets a variable and remembers its earlier value, if any; Restore puts that value back, or unsets
 * the variable, at most once.
 */
#include "scoped_env.h"

#include <cstdlib>

namespace quenlar {

TEnvVariable::TEnvVariable(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) saved_ = old;
  setenv(name, value.c_str(), 1);
}

void TEnvVariable::Restore() {
  // This guard keeps the destructor, after an explicit Restore, from overwriting a later setting.
  if (restored_) return;
  restored_ = true;
  if (saved_) {
    setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace quenlar
