// Bound operations of the language servers: starting the server of a language for a folder,
// relaying messages, stopping, and the server's installation command.
#include "app/lsp_service.hpp"
#include "env/command.hpp"
#include "env/wslpath.hpp"
#include "lsp/uri.hpp"
#include "runner/expand.hpp"

namespace tv::app {

// LspStart lists the root folder, at position 1.
void LspService::bind(Catalogue& c) {
  c.add("LspStart", *this, &LspService::LspStart, {1});
  c.add("LspSend", *this, &LspService::LspSend);
  // A server reads one stream: a completion must reach it after the change it completes.
  c.keepOrder("LspSend");
  c.add("LspStop", *this, &LspService::LspStop);
  c.add("LspStopAll", *this, &LspService::LspStopAll);
  c.add("LspInstallCommand", *this, &LspService::LspInstallCommand, {1});
  c.add("LspInstall", *this, &LspService::LspInstall, {1});
}

// Every event reaches the page as a two-element array: the server's key, then the text.
void LspService::Events::Exit(const std::string& key, const std::string& text) {
  page.emit("lsp:exit", boost::json::array{boost::json::value(key), boost::json::value(text)});
}

void LspService::Events::Log(const std::string& key, const std::string& line) {
  page.emit("lsp:log", boost::json::array{boost::json::value(key), boost::json::value(line)});
}

void LspService::Events::Message(const std::string& key, const std::string& message) {
  page.emit("lsp:msg", boost::json::array{boost::json::value(key), boost::json::value(message)});
}

Result<lsp::LspInfo> LspService::LspStart(const std::string& language, const std::string& root,
                                          const Env& env, const std::string& clientId) {
  // checked() turns an unusable settings.json into an error, so starting a server never falls back
  // to the defaults.
  const config::Settings settings = TV_TRY(config_.loadSettings().checked());
  lsp::LspInfo info;
  info.env = env::effective(root, env);
  info.rootUri = lsp::lspRootURI(root);
  const config::LanguageSettings* lang = settings.language(language);
  // The template is picked by the kind of the effective environment. For example, a folder inside
  // a distribution picks the "wsl" template, and a missing language or template gives "".
  const std::string command =
      lang ? config::commandFor(lang->lsp, kindOf(info.env)).value_or("") : "";
  // Returns success with an empty command and no key, which tells the page that no server runs.
  if (!settings.lspEnabled || command.empty()) return info;  // no server for this language
  info.command = command;
  info.settings = lang->lspSettings;
  // The client id is part of the key, so two clients on the same language, environment and root
  // get separate servers. For example, "go", root "/w" and client "a" give "go|" + label +
  // "|/w|a".
  info.key = language + "|" + env::Label(info.env) + "|" + root + "|" + clientId;
  // On failure the error is returned and the prepared info is dropped.
  TV_TRY(servers_.Start(info.key, info.env, root, command));
  return info;
}

Status LspService::LspSend(const std::string& key, const std::string& message) {
  return servers_.Send(key, message);
}

void LspService::LspStop(const std::string& key) {
  servers_.Stop(key);
}

void LspService::LspStopAll() {
  servers_.StopAll();
}

Result<std::string> LspService::LspInstallCommand(const std::string& language,
                                                  const std::string& root, const Env& env) {
  const config::Settings settings = TV_TRY(config_.loadSettings().checked());
  const Env effective = env::effective(root, env);
  const std::string kind = kindOf(effective);
  const config::LanguageSettings* lang = settings.language(language);
  const std::string command = lang ? config::commandFor(lang->lspInstall, kind).value_or("") : "";
  // The message names the settings path to fill in, with the kind it looked up.
  if (command.empty()) {
    return fail("no install command for " + language + " in " + env::Label(effective) +
                " (settings.json → languages." + language + ".lspInstall." + kind + ")");
  }
  return command;
}

Status LspService::LspInstall(const std::string& language, const std::string& root,
                              const Env& env) {
  // Reuses the lookup, so a missing command fails in the same way, before any run starts. The
  // expanded command then streams in the root, replacing any run in progress.
  const std::string command = TV_TRY(LspInstallCommand(language, root, env));
  const Env effective = env::effective(root, env);
  return runs_.stream(effective, root, runner::Expand(command, effective, "", root));
}

}  // namespace tv::app
