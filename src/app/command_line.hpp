#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace tv::app {

struct CommandLine {
  bool serve = false;      // browser mode even when a desktop is available; only prints the address
  bool browser = false;    // browser mode in an app window of an installed browser
  std::uint16_t port = 0;  // browser mode's port; 0: any free port
  std::string folder;      // project folder to open at start
};

// talvoro [--serve | --browser] [--port N] [FOLDER]
Result<CommandLine> parseCommandLine(const std::vector<std::string>& args);

inline constexpr const char* kUsage = "usage: talvoro [--serve | --browser] [--port N] [FOLDER]";

}  // namespace tv::app
