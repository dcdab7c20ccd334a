#pragma once
// The user's settings: editor behaviour, the execution environment chosen at start, and for
// each language and each environment kind the command lines that run, format, probe and serve
// it. Most of it is data: command lines are templates whose placeholders ({file}, {dir},
// {distro}, ...) are expanded where they run.
#include <boost/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/env_record.hpp"
#include "base/json.hpp"
#include "platform/host.hpp"

namespace tv::config {

using platform::HostOs;

// Command templates by environment kind ("windows", "wsl"); a missing kind means nothing is
// configured for it, an empty command disables it.
using KindMap = std::map<std::string, std::string>;

struct EditorSettings {
  std::string theme;
  std::string fontFamily;
  int fontSize = 0;
  bool fontLigatures = false;
  int tabSize = 0;
  bool insertSpaces = false;
  std::string wordWrap;
  bool minimap = false;
  std::string renderWhitespace;
  bool stickyScroll = false;
  bool bracketPairs = false;
  bool formatOnSave = false;
  bool autoSave = false;
  bool trimTrailing = false;

  static constexpr auto jsonFields() {
    using S = EditorSettings;
    using json::field;
    return std::tuple{field("theme", &S::theme),
                      field("fontFamily", &S::fontFamily),
                      field("fontSize", &S::fontSize),
                      field("fontLigatures", &S::fontLigatures),
                      field("tabSize", &S::tabSize),
                      field("insertSpaces", &S::insertSpaces),
                      field("wordWrap", &S::wordWrap),
                      field("minimap", &S::minimap),
                      field("renderWhitespace", &S::renderWhitespace),
                      field("stickyScroll", &S::stickyScroll),
                      field("bracketPairColorization", &S::bracketPairs),
                      field("formatOnSave", &S::formatOnSave),
                      field("autoSave", &S::autoSave),
                      field("trimTrailingWhitespace", &S::trimTrailing)};
  }
};

struct LanguageSettings {
  int tabSize = 0;                   // 0: the editor's value applies
  std::optional<bool> insertSpaces;  // not set: the editor's value applies
  std::optional<KindMap> run;        // absent is written as null
  KindMap format;                    // reads standard input
  KindMap version;                   // prints the tool's version
  std::optional<bool> formatOnSave;  // not set: the editor's value applies
  KindMap lsp;
  KindMap lspInstall;
  // Absent and empty differ: an empty object in settings.json keeps the defaults out.
  std::optional<std::map<std::string, boost::json::value>> lspSettings;

  static constexpr auto jsonFields() {
    using S = LanguageSettings;
    using json::field;
    using json::Omit;
    return std::tuple{field("tabSize", &S::tabSize, Omit::empty),
                      field("insertSpaces", &S::insertSpaces, Omit::empty),
                      field("run", &S::run),
                      field("format", &S::format, Omit::empty),
                      field("version", &S::version, Omit::empty),
                      field("formatOnSave", &S::formatOnSave, Omit::empty),
                      field("lsp", &S::lsp, Omit::empty),
                      field("lspInstall", &S::lspInstall, Omit::empty),
                      field("lspSettings", &S::lspSettings, Omit::empty)};
  }
};

struct AgentSettings {
  std::string name;
  std::optional<KindMap> command;
  KindMap install;

  static constexpr auto jsonFields() {
    using S = AgentSettings;
    using json::field;
    return std::tuple{field("name", &S::name), field("command", &S::command),
                      field("install", &S::install, json::Omit::empty)};
  }
};

struct Settings {
  EditorSettings editor;
  Env defaultEnv;
  bool lspEnabled = false;
  std::string searchExclude;                  // comma-separated patterns
  std::optional<KindMap> terminal;            // the external terminal
  std::optional<KindMap> integratedTerminal;  // the shell of the integrated terminal
  std::optional<std::vector<AgentSettings>> agents;
  std::optional<std::map<std::string, LanguageSettings>> languages;

  static constexpr auto jsonFields() {
    using S = Settings;
    using json::field;
    return std::tuple{
        field("editor", &S::editor),         field("defaultEnv", &S::defaultEnv),
        field("lspEnabled", &S::lspEnabled), field("searchExclude", &S::searchExclude),
        field("terminal", &S::terminal),     field("integratedTerminal", &S::integratedTerminal),
        field("agents", &S::agents),         field("languages", &S::languages)};
  }

  // The entry of a language id, or null when there is none.
  const LanguageSettings* language(std::string_view id) const;
};

// The command configured for an environment kind, or nothing when the kind has no entry (an
// empty command is returned as it is: the user disabled that default).
std::optional<std::string> commandFor(const KindMap& commands, std::string_view kind);
std::optional<std::string> commandFor(const std::optional<KindMap>& commands,
                                      std::string_view kind);

// The built-in settings: what a new installation writes and what a missing setting falls back
// to. Every call builds a fresh record.
Settings Defaults(HostOs host = platform::kHostOs);

// An agent whose command is the same in every environment; inside WSL its npm install gets
// " --prefix ~/.local" after the first "-g".
AgentSettings agent(std::string_view name, std::string_view command, std::string_view install);

}  // namespace tv::config
