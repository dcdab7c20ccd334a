#pragma once
// An environment variable set (or removed) for one test and restored afterwards.
#include <optional>
#include <string>
#include <utility>

namespace tv::test {

class ScopedEnv {
 public:
  // A null value removes the variable for the scope.
  ScopedEnv(std::string name, const char* value);
  ScopedEnv(std::string name, const std::string& value)
      : ScopedEnv(std::move(name), value.c_str()) {}
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// PATH with `folder` in front, as for a test's stand-in programs.
std::string pathWithFirst(const std::string& folder);

}  // namespace tv::test
