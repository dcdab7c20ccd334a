/*
 * Runs short commands for the runner. Filter pipes text through a command under a 20-second limit
 * and returns its output or its trimmed error text. Detach starts a host command line and returns
 * at once. ProbeVersions runs the version commands on parallel threads and keeps one line from
 * each. Each builds its process spec with env::Command and then adjusts the standard input or the
 * folder.
 */
#include "runner/filter.hpp"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "base/ascii.hpp"
#include "env/command.hpp"
#include "env/decode.hpp"
#include "env/exec.hpp"
#include "platform/process.hpp"

namespace tv::runner {
namespace {

constexpr auto kFilterLimit = std::chrono::seconds(20);

}  // namespace

Result<std::string> Filter(const Context& ctx, const Env& env, std::string_view dir,
                           std::string_view line, std::string_view input) {
  const Context limited = ctx.withTimeout(kFilterLimit);
  platform::ProcessSpec launch = env::Command(env, dir, line);
  launch.in = platform::Stdio::pipe;
  auto run = platform::run(launch, limited, input);
  if (!run) return fail(run.error());
  // An interruption by cancel or timeout comes first. Otherwise a failing status becomes the
  // error, with text such as "exit status 2".
  std::optional<Error> failure = run->interrupted;
  if (!failure && !run->status.success()) failure = Error(run->status.text());
  if (!failure) return std::move(run->out);
  const std::string err(trim(env::decodeText(run->err)));
  if (err.empty()) return fail(*failure);
  // The failure's code is kept with the standard error text, so a caller can still tell a cancel
  // from a plain failure.
  return fail(Error(err, failure->code));
}

Status Detach(const Env& env, std::string_view dir, std::string_view line) {
  // Built for WindowsEnv whatever `env` is, because the line is a host command line. For WSL the
  // folder is left unset.
  platform::ProcessSpec launch = env::Command(WindowsEnv, "", line);
  if (!dir.empty() && !env.isWSL()) launch.dir = dir;
  // The program is the user's now: it outlives us and is never stopped from here.
  return platform::Process::startDetached(launch);
}

std::map<std::string, std::string> ProbeVersions(
    const Context& ctx, const Env& env, const std::map<std::string, std::string>& commands) {
  std::mutex mu;
  std::map<std::string, std::string> versions;
  {
    // The jthreads join at the end of this block, so every probe has stored its entry before
    // `versions` is returned. `mu` guards the map, since probes finish in any order.
    std::vector<std::jthread> probes;
    for (const auto& [language, command] : commands) {
      if (command.empty()) continue;
      // `language` and `command` are copied for each thread. The rest is captured by reference,
      // which is valid because the threads join before this frame ends.
      probes.emplace_back([&, language, command] {
        env::LineOutput o = env::Output(env, ctx, "", command);
        std::string version = "not found";
        // Only the trimmed first line is kept. Any failed status leaves "not found".
        if (o.status) version = std::string(trim(o.text.substr(0, o.text.find('\n'))));
        std::lock_guard lock(mu);
        versions[language] = std::move(version);
      });
    }
  }
  return versions;
}

}  // namespace tv::runner
