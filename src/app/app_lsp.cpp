// Bound operations of the language servers: starting the server of a language for a folder,
// relaying messages, stopping, and the server's installation command.
#include "app/app.hpp"
#include "env/command.hpp"
#include "env/wslpath.hpp"
#include "lsp/uri.hpp"
#include "runner/expand.hpp"

namespace tv::app {
namespace {

// Settings hold one command per environment kind, so this kind is the key under which commandFor
// looks up lsp and lspInstall.
std::string kindOf(const Env& env) {
  return env.isWSL() ? "wsl" : "windows";
}

}  // namespace

// Each callback forwards one server event to the page under its own event name, with the server
// key first so the page can tell servers apart.
void App::LspEvents::Exit(const std::string& key, const std::string& text) {
  app.emitEvent("lsp:exit", boost::json::array{boost::json::value(key), boost::json::value(text)});
}

void App::LspEvents::Log(const std::string& key, const std::string& line) {
  app.emitEvent("lsp:log", boost::json::array{boost::json::value(key), boost::json::value(line)});
}

void App::LspEvents::Message(const std::string& key, const std::string& message) {
  app.emitEvent("lsp:msg",
                boost::json::array{boost::json::value(key), boost::json::value(message)});
}

Result<lsp::LspInfo> App::LspStart(const std::string& language, const std::string& root,
                                   const Env& env, const std::string& clientId) {
  // Settings are read on every call, so an edited settings.json applies to the next start.
  const config::Settings settings = TV_TRY(loadSettings().checked());
  lsp::LspInfo info;
  // Even when no server starts, the answer still names the effective environment and the root URI.
  info.env = env::effective(root, env);
  info.rootUri = lsp::lspRootURI(root);
  const config::LanguageSettings* lang = settings.language(language);
  const std::string command =
      lang ? config::commandFor(lang->lsp, kindOf(info.env)).value_or("") : "";
  // Disabled servers, an unknown language or no command for this kind all return success with an
  // empty key and command, which the page takes to mean no server.
  if (!settings.lspEnabled || command.empty()) return info;  // no server for this language
  info.command = command;
  info.settings = lang->lspSettings;
  // The key joins language, environment label, root and client id with '|'. Two clients on one
  // folder therefore get separate keys, while repeating a start with the same four values gives
  // the same key.
  info.key = language + "|" + env::Label(info.env) + "|" + root + "|" + clientId;
  TV_TRY(servers_.Start(info.key, info.env, root, command));
  return info;
}

Status App::LspSend(const std::string& key, const std::string& message) {
  return servers_.Send(key, message);
}

void App::LspStop(const std::string& key) {
  servers_.Stop(key);
}

void App::LspStopAll() {
  servers_.StopAll();
}

Result<std::string> App::LspInstallCommand(const std::string& language, const std::string& root,
                                           const Env& env) {
  const config::Settings settings = TV_TRY(loadSettings().checked());
  const Env effective = env::effective(root, env);
  const std::string kind = kindOf(effective);
  const config::LanguageSettings* lang = settings.language(language);
  // lang is null for an unknown language, and the error then names the settings path to fill in
  // for this environment kind.
  const std::string command = lang ? config::commandFor(lang->lspInstall, kind).value_or("") : "";
  if (command.empty()) {
    return fail("no install command for " + language + " in " + env::Label(effective) +
                " (settings.json → languages." + language + ".lspInstall." + kind + ")");
  }
  return command;
}

Status App::LspInstall(const std::string& language, const std::string& root, const Env& env) {
  const std::string command = TV_TRY(LspInstallCommand(language, root, env));
  const Env effective = env::effective(root, env);
  // The command is expanded against the effective environment and the root, so {dir} becomes the
  // root. It then runs as the streamed run, with its output emitted as run events.
  return runner_.Start(effective, root, runner::Expand(command, effective, "", root),
                       [this](const runner::Event& e) { emitRun(e); });
}

}  // namespace tv::app
