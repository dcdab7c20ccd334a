#pragma once
// Environments: what the host offers, WSL distributions, their homes and paths.
#include <string>
#include <tuple>
#include <vector>

#include "app/catalogue.hpp"
#include "base/context.hpp"
#include "base/env_record.hpp"
#include "base/json.hpp"

namespace tv::app {

// What the page needs to know about the machine to name the host and offer only what can run.
struct HostFacts {
  std::string os;    // "windows" or "linux"
  bool wsl = false;  // wsl.exe can be started

  static constexpr auto jsonFields() {
    return std::tuple{json::field("os", &HostFacts::os), json::field("wsl", &HostFacts::wsl)};
  }
};

class EnvService {
 public:
  // Queries of wsl.exe derive their time limits from `root`.
  explicit EnvService(const Context& root) : root_(root) {}

  void bind(Catalogue& c);

  HostFacts HostInfo() const;
  Result<std::vector<std::string>> ListDistros();
  Result<std::string> WSLHome(const std::string& distro);
  std::string WSLPath(const std::string& distro, const std::string& linuxPath) const;
  Env EffectiveEnv(const std::string& path, const Env& env) const;

 private:
  const Context& root_;
};

}  // namespace tv::app
