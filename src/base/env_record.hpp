#pragma once
// The execution environment record shared by settings, state and every component that runs
// something: the host itself ("windows") or one named WSL distribution ("wsl").
#include <string>
#include <tuple>

#include "base/json.hpp"

namespace tv {

struct Env {
  std::string kind;    // "windows" or "wsl"; anything but exactly "wsl" behaves as the host
  std::string distro;  // WSL distribution name; empty for the host

  // Case-sensitive on purpose: "WSL" or an empty kind is the host.
  bool isWSL() const { return kind == "wsl"; }

  bool operator==(const Env&) const = default;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("kind", &Env::kind), json::field("distro", &Env::distro)};
  }
};

// The host environment: the default of the settings and the fallback for an empty kind.
inline const Env WindowsEnv{"windows", ""};

}  // namespace tv
