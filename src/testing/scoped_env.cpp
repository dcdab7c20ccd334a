/*
 * Stores the variable's earlier value, if there was one, and on destruction puts it back or
 * removes the variable. pathWithFirst puts a folder in front of PATH.
 */
#include "testing/scoped_env.hpp"

#include "platform/environment.hpp"

namespace tv::test {

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
  if (auto old = platform::getEnv(name_)) old_ = *old;
  platform::setEnv(name_, value ? std::optional<std::string>(value) : std::nullopt);
}

ScopedEnv::~ScopedEnv() {
  platform::setEnv(name_, old_);
}

std::string pathWithFirst(const std::string& folder) {
  const auto path = platform::getEnv("PATH");
  return path ? folder + platform::kPathListSeparator + *path : folder;
}

}  // namespace tv::test
