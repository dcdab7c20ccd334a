#include "testing/scoped_env.hpp"

#include <cstdlib>

namespace tv::test {
namespace {

void setOrRemove(const std::string& name, const char* value) {
  if (value)
    ::setenv(name.c_str(), value, 1);
  else
    ::unsetenv(name.c_str());
}

}  // namespace

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  setOrRemove(name_, value);
}

ScopedEnv::~ScopedEnv() {
  setOrRemove(name_, old_ ? old_->c_str() : nullptr);
}

std::string pathWithFirst(const std::string& folder) {
  const char* path = std::getenv("PATH");
  return path ? folder + ":" + path : folder;
}

}  // namespace tv::test
