// Bound operations of running and formatting: the current file or a typed command with
// streamed output, formatters, tool versions and the external terminal.
#include <chrono>

#include "app/run_service.hpp"
#include "base/text.hpp"
#include "env/command.hpp"
#include "env/wslpath.hpp"
#include "runner/expand.hpp"
#include "runner/filter.hpp"

namespace tv::app {
namespace {

// Probes of installed tools share this much time; a probe still running is stopped then.
constexpr auto kDetectLimit = std::chrono::seconds(20);

// Languages[language].<commands>[kind], empty when any part is missing.
template <class Member>
std::string templateFor(const config::Settings& settings, const std::string& language,
                        Member member, const std::string& kind) {
  // Looks up the language, then the command map that `member` selects, then the entry for `kind`;
  // a missing language or entry ends as an empty string, which every caller reports as not
  // configured.
  const config::LanguageSettings* lang = settings.language(language);
  if (!lang) return {};
  return config::commandFor(lang->*member, kind).value_or("");
}

}  // namespace

// Operation names equal the method names, so the page calls RunFile, StopRun and so on by those
// names.
void RunService::bind(Catalogue& c) {
  c.add("RunFile", *this, &RunService::RunFile, {0});
  c.add("RunCommand", *this, &RunService::RunCommand, {0});
  c.add("StopRun", *this, &RunService::StopRun);
  c.add("Format", *this, &RunService::Format, {0});
  c.add("DetectTools", *this, &RunService::DetectTools);
  c.add("OpenTerminal", *this, &RunService::OpenTerminal, {0});
}

// Each runner event goes out as the single element of the argument array of a "run:event";
// starting here replaces any run in progress.
Status RunService::stream(const Env& env, const std::string& dir, const std::string& line) {
  return runner_.Start(env, dir, line, [this](const runner::Event& event) {
    boost::json::array args;
    args.push_back(json::encode(event));
    page_.emit("run:event", std::move(args));
  });
}

// Settings are read afresh on every call, so an edit to settings.json applies to the next run; a
// read or check failure returns its error at once through TV_TRY.
Status RunService::RunFile(const std::string& path, const std::string& language, const Env& env) {
  const config::Settings settings = TV_TRY(config_.loadSettings().checked());
  const Env effective = env::effective(path, env);
  const std::string kind = kindOf(effective);
  const std::string tmpl = templateFor(settings, language, &config::LanguageSettings::run, kind);
  if (tmpl.empty()) {
    return fail("no run command configured for " + quote(language) + " in " +
                env::Label(effective) + " (settings.json → languages." + language + ".run." + kind +
                ")");
  }
  // The run starts in the file's own folder, and the template is expanded with the effective
  // environment, the file path and that folder.
  const std::string dir = runner::splitPath(path).dir;
  return stream(effective, dir, runner::Expand(tmpl, effective, path, dir));
}

Status RunService::RunCommand(const std::string& folder, const std::string& command,
                              const Env& env) {
  // With no file, Expand gets an empty path, and the folder serves both as working directory and
  // as expansion folder.
  const Env effective = env::effective(folder, env);
  return stream(effective, folder, runner::Expand(command, effective, "", folder));
}

bool RunService::StopRun() {
  return runner_.Stop();
}

// Unlike RunFile this is not streamed: runner::Filter runs the formatter with `text` under the
// root context, and its string result becomes the answer.
Result<std::string> RunService::Format(const std::string& path, const std::string& language,
                                       const std::string& text, const Env& env) {
  const config::Settings settings = TV_TRY(config_.loadSettings().checked());
  const Env effective = env::effective(path, env);
  const std::string tmpl =
      templateFor(settings, language, &config::LanguageSettings::format, kindOf(effective));
  if (tmpl.empty()) {
    return fail("no formatter configured for " + quote(language) + " in " + env::Label(effective));
  }
  const std::string dir = runner::splitPath(path).dir;
  return runner::Filter(root_, effective, dir, runner::Expand(tmpl, effective, path, dir), text);
}

Result<std::map<std::string, std::string>> RunService::DetectTools(const Env& env) {
  const config::Settings settings = TV_TRY(config_.loadSettings().checked());
  // The environment comes from `env` alone (empty path), and languages without a version command
  // for its kind are left out of the probe.
  const Env probed = env::effective("", env);
  const std::string kind = kindOf(probed);
  std::map<std::string, std::string> commands;
  if (settings.languages) {
    for (const auto& [id, lang] : *settings.languages) {
      const std::string command = config::commandFor(lang.version, kind).value_or("");
      if (!command.empty()) commands[id] = runner::Expand(command, probed, "", "");
    }
  }
  // All probes share one kDetectLimit deadline derived from the root context.
  return runner::ProbeVersions(root_.withTimeout(kDetectLimit), probed, commands);
}

Status RunService::OpenTerminal(const std::string& folder, const Env& env) {
  const config::Settings settings = TV_TRY(config_.loadSettings().checked());
  const Env effective = env::effective(folder, env);
  const std::string tmpl = config::commandFor(settings.terminal, kindOf(effective)).value_or("");
  if (tmpl.empty()) return fail("no terminal configured for " + env::Label(effective));
  // The terminal starts through runner::Detach, not runner_, so it neither replaces the streamed
  // run nor is stopped by StopRun.
  return runner::Detach(effective, folder, runner::windowsLine(tmpl, effective, folder));
}

}  // namespace tv::app
