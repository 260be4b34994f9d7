#include "scoped_env.h"

#include <cstdlib>

namespace quenlar {

TScopedEnv::TScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) saved_ = old;
  setenv(name, value.c_str(), 1);
}

TScopedEnv::~TScopedEnv() {
  if (saved_) {
    setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace quenlar
