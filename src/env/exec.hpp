#pragma once
// Running programs and shell lines in an environment and reading what they print. Every call
// takes the Context that bounds it: when it ends, the whole process tree is killed and the
// call fails with the context's reason (Errc::cancelled or Errc::timeout).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.hpp"
#include "base/env_record.hpp"
#include "base/error.hpp"
#include "platform/process.hpp"

namespace tv::env {

// A failed program run. Its text is the tool's own message, so the user sees what the tool
// said rather than a bare exit status; the underlying failure stays available.
struct ExecError {
  std::string msg;  // trimmed standard error, else standard output, else cause.text
  Error cause;      // the start failure, "exit status N", or the context's reason
  std::optional<platform::ExitStatus> exit;  // how the program ended, when it ran
  std::string out;                           // standard output bytes, as printed

  // As the user sees it, keeping the cause's code (not_found, cancelled, timeout, ...).
  operator Error() const { return Error(msg, cause.code); }
};

// Runs `program` with `args` in `env` (no shell), in `dir`, with the extra NAME=value entries,
// feeding `input` (none: an empty input). Success is the standard output bytes unchanged.
std::expected<std::string, ExecError> Exec(const Env& env, const Context& ctx, std::string_view dir,
                                           std::optional<std::string_view> input,
                                           const std::vector<std::string>& extraEnv,
                                           std::string_view program,
                                           const std::vector<std::string>& args);

// What a shell line printed, standard output and error interleaved, decoded and trimmed; the
// text is there even when the run failed.
struct LineOutput {
  std::string text;
  Status status;
};
LineOutput Output(const Env& env, const Context& ctx, std::string_view dir, std::string_view line);

// The home folder of a WSL environment as a Windows path (\\wsl.localhost\<distro>\home\...).
Result<std::string> Home(const Env& env, const Context& ctx);

// The installed WSL distributions in wsl.exe's order, without the utility distributions of
// Docker Desktop and Podman.
Result<std::vector<std::string>> ListDistros(const Context& ctx);

}  // namespace tv::env
