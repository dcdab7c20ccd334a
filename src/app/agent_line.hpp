#pragma once
// The command line that starts an AI agent in a terminal and keeps a shell open in the same
// folder once the agent ends.
#include <string>
#include <string_view>

#include "base/env_record.hpp"
#include "platform/host.hpp"

namespace tv::app {

// WSL:     wsl.exe -d <distro> --cd <folder as a Linux path> -- bash -lic '<command>; exec bash -l'
// Windows: powershell.exe -NoLogo -NoExit -Command <command with " written as \">
// POSIX host: <command>; exec "${SHELL:-bash}" -l   (run by /bin/sh -c in the folder)
std::string agentLine(const Env& env, std::string_view command, std::string_view folder,
                      platform::HostOs host = platform::kHostOs);

}  // namespace tv::app
