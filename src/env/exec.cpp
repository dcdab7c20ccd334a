/*
 * Runs programs and shell lines in an environment. Each call builds a spec with Command or
 * ExecCommand, sets its standard streams and hands it to platform::run under the caller's Context.
 * runFailure turns an interrupted or unsuccessful run into an error, and the tool's own decoded
 * output supplies the message when it printed one. Home and ListDistros build on these calls to
 * find a WSL home folder and to list distributions.
 */
#include "env/exec.hpp"

#include "base/ascii.hpp"
#include "env/command.hpp"
#include "env/decode.hpp"
#include "env/wslpath.hpp"

namespace tv::env {
namespace {

// Why a run that started did not succeed; nothing when it did.
std::optional<Error> runFailure(const platform::Completed& c) {
  // The interruption is checked first, so a run ended by the context reports cancelled or timeout
  // rather than the status the kill left behind.
  if (c.interrupted) return *c.interrupted;
  if (!c.status.success()) return Error(c.status.text());
  return std::nullopt;
}

}  // namespace

std::expected<std::string, ExecError> Exec(const Env& env, const Context& ctx, std::string_view dir,
                                           std::optional<std::string_view> input,
                                           const std::vector<std::string>& extraEnv,
                                           std::string_view program,
                                           const std::vector<std::string>& args) {
  platform::ProcessSpec launch = ExecCommand(env, dir, extraEnv, program, args);
  // A pipe is opened only when input is given; otherwise standard input is null.
  launch.in = input ? platform::Stdio::pipe : platform::Stdio::null;
  auto run = platform::run(launch, ctx, input.value_or(""));
  // A run that never started has no exit status and no output.
  if (!run) return std::unexpected(ExecError{run.error().text, run.error(), std::nullopt, ""});
  auto failure = runFailure(*run);
  // On success the bytes come back undecoded, carriage returns included.
  if (!failure) return std::move(run->out);

  // The message uses decoded, trimmed standard error first, then standard output, then the failure
  // text. For example, a program that printed nothing yields "exit status 1".
  std::string msg(trim(decodeText(run->err)));
  if (msg.empty()) msg = trim(decodeText(run->out));
  if (msg.empty()) msg = failure->text;
  return std::unexpected(ExecError{std::move(msg), *failure, run->status, std::move(run->out)});
}

LineOutput Output(const Env& env, const Context& ctx, std::string_view dir, std::string_view line) {
  platform::ProcessSpec launch = Command(env, dir, line);
  launch.in = platform::Stdio::null;
  // Merging standard error into the output keeps both streams in the order they were printed.
  launch.err = platform::Stdio::merge;
  auto run = platform::run(launch, ctx);
  // When the start fails there is no text, only the error.
  if (!run) return {"", fail(run.error())};
  LineOutput out{std::string(trim(decodeText(run->out))), {}};
  if (auto failure = runFailure(*run)) out.status = fail(*failure);
  return out;
}

Result<std::string> Home(const Env& env, const Context& ctx) {
  if (!env.isWSL()) return fail("Home only applies to WSL");
  // printf %s prints $HOME with no trailing newline; Output trims the result anyway.
  LineOutput o = Output(env, ctx, "", R"(printf %s "$HOME")");
  if (!o.status) {
    // What the shell printed explains the failure best; without it the cause says it alone.
    if (o.text.empty()) return fail(o.status.error());
    return fail(o.status.error().wrap(o.text));
  }
  // The Linux home is mapped to a Windows path for this distro.
  return UNCPath(env.distro, o.text);
}

Result<std::vector<std::string>> ListDistros(const Context& ctx) {
  platform::ProcessSpec launch{.program = "wsl.exe", .args = {"-l", "-q"}};
  // Standard error is discarded. The listing on standard output is UTF-16, which is why decodeText
  // is applied.
  launch.err = platform::Stdio::null;
  auto run = platform::run(launch, ctx);
  if (!run) return fail(run.error().wrap("wsl.exe -l"));
  if (auto failure = runFailure(*run)) return fail(failure->wrap("wsl.exe -l"));

  std::vector<std::string> names;
  std::string_view text;
  const std::string decoded = decodeText(run->out);
  text = decoded;
  // Each line is trimmed, and the last one needs no newline.
  while (!text.empty()) {
    const auto nl = text.find('\n');
    const std::string_view name = trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // Docker Desktop's and Podman's own distributions are no place to work in.
    if (name.empty() || name.starts_with("docker-desktop") || name.starts_with("podman-")) continue;
    names.emplace_back(name);
  }
  return names;
}

}  // namespace tv::env
