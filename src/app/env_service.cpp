// Bound operations of the execution environments: WSL distributions, homes and paths.
#include <chrono>

#include "app/env_service.hpp"
#include "env/exec.hpp"
#include "env/wslpath.hpp"
#include "platform/host.hpp"
#include "platform/process.hpp"

namespace tv::app {
namespace {

// wsl.exe can take a while to start the WSL service; past these the call gives up.
constexpr auto kListDistrosLimit = std::chrono::seconds(10);
constexpr auto kWSLHomeLimit = std::chrono::seconds(15);

}  // namespace

void EnvService::bind(Catalogue& c) {
  c.add("HostInfo", *this, &EnvService::HostInfo);
  c.add("ListDistros", *this, &EnvService::ListDistros);
  c.add("WSLHome", *this, &EnvService::WSLHome);
  c.add("WSLPath", *this, &EnvService::WSLPath, {1});
  c.add("EffectiveEnv", *this, &EnvService::EffectiveEnv, {0});
}

HostFacts EnvService::HostInfo() const {
  return {.os = platform::kHostOs == platform::HostOs::windows ? "windows" : "linux",
          .wsl = platform::findProgram("wsl.exe").has_value()};
}

Result<std::vector<std::string>> EnvService::ListDistros() {
  return env::ListDistros(root_.withTimeout(kListDistrosLimit));
}

Result<std::string> EnvService::WSLHome(const std::string& distro) {
  return env::Home(Env{"wsl", distro}, root_.withTimeout(kWSLHomeLimit));
}

std::string EnvService::WSLPath(const std::string& distro, const std::string& linuxPath) const {
  return env::UNCPath(distro, linuxPath);
}

Env EnvService::EffectiveEnv(const std::string& path, const Env& env) const {
  return env::effective(path, env);
}

}  // namespace tv::app
