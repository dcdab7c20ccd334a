#pragma once
// Short commands run to completion: formatters (text in, text out), version probes, and
// programs started to live on by themselves (an external terminal window).
#include <map>
#include <string>
#include <string_view>

#include "base/context.hpp"
#include "base/env_record.hpp"
#include "base/error.hpp"

namespace tv::runner {

// Runs `line` with the environment's shell in `dir`, `input` on its standard input, within 20
// seconds of `ctx`. Success is the standard output exactly as written; a failure's text is the
// trimmed standard error, or the failure itself when that is empty.
Result<std::string> Filter(const Context& ctx, const Env& env, std::string_view dir,
                           std::string_view line, std::string_view input);

// Starts `line` as a host command line that is the user's from then on: in `dir` for the host,
// in this process's own folder for WSL (the line reaches the distribution itself). Only a
// failure to start is reported; the program is never waited for or stopped, and outlives us.
Status Detach(const Env& env, std::string_view dir, std::string_view line);

// Runs every version command (language id -> command line) at the same time in `env` and
// returns the first line each printed (standard output and error together), or "not found"
// when the command failed in any way. All probes share `ctx`'s deadline.
std::map<std::string, std::string> ProbeVersions(
    const Context& ctx, const Env& env, const std::map<std::string, std::string>& commands);

}  // namespace tv::runner
