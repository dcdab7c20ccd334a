#pragma once
// How something to run becomes a process in an environment. The host ("windows" kind) runs
// shell lines with cmd.exe on Windows and /bin/sh elsewhere; WSL runs them through wsl.exe,
// with the same argument lists on every host. These only prepare a process: the caller picks
// its standard streams and starts it with platform::Process::start or platform::run, which
// also give every child its hidden window and process-tree kill.
#include <string>
#include <string_view>
#include <vector>

#include "base/env_record.hpp"
#include "platform/host.hpp"
#include "platform/process.hpp"

namespace tv::env {

using platform::HostOs;

// "WSL: Ubuntu", or the host's name ("Windows", "Linux").
std::string Label(const Env& env, HostOs host = platform::kHostOs);

// `text` as one word of the environment's shell: bash or sh single quotes ('it'\''s'), or
// cmd.exe double quotes with inner double quotes doubled.
std::string ShellQuote(const Env& env, std::string_view text, HostOs host = platform::kHostOs);

// A shell command line, run in `dir` (a Windows path; empty: no particular folder):
//   WSL:     wsl.exe -d <distro> [--cd <dir as a Linux path>] --exec bash -lc <line>
//   Windows: cmd.exe /d /s /c "<line>", verbatim, in dir
//   POSIX:   /bin/sh -c <line>, in dir
platform::ProcessSpec Command(const Env& env, std::string_view dir, std::string_view line,
                              HostOs host = platform::kHostOs);

// A program with arguments, no shell in between:
//   WSL:  wsl.exe -d <distro> [--cd <dir>] --exec env <NAME=value...> <program> <args...>
//   host: the program found in PATH, in dir, with the extra variables.
platform::ProcessSpec ExecCommand(const Env& env, std::string_view dir,
                                  const std::vector<std::string>& extraEnv,
                                  std::string_view program, const std::vector<std::string>& args);

}  // namespace tv::env
