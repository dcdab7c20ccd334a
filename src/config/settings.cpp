/*
 * Builds the default Settings for a host operating system and looks commands up in them. Commands
 * are kept per environment kind in a KindMap keyed "windows" and "wsl". programsOf picks the
 * host's terminal, shell and bash, which feed the "windows" entries of the terminal settings and
 * of the shell language; the "wsl" entries are fixed strings. npmInstall derives each WSL install
 * command from its host form, and defaultLanguages and agent build the language and agent entries.
 * commandFor answers nullopt when a kind or a whole map is missing.
 */
#include "config/settings.hpp"

namespace tv::config {

namespace {

namespace bj = boost::json;

// The same command for both kinds.
KindMap both(std::string_view command) {
  return {{"windows", std::string(command)}, {"wsl", std::string(command)}};
}

KindMap kinds(std::string_view windows, std::string_view wsl) {
  return {{"windows", std::string(windows)}, {"wsl", std::string(wsl)}};
}

// Host programs. The kind "windows" means the machine the editor runs on; off Windows it gets
// the host's own programs. Host command lines run through /bin/sh there, so the user's
// $TERMINAL and $SHELL are looked up when the command runs, not when the defaults are built.
struct HostPrograms {
  std::string_view terminal, shell, bash;
};

constexpr HostPrograms programsOf(HostOs host) {
  if (host == HostOs::windows)
    return {"wt.exe -d {dir}", "powershell.exe -NoLogo", R"("C:\Program Files\Git\bin\bash.exe")"};
  // Each expansion falls back to the named program when the variable is unset or empty.
  return {"${TERMINAL:-x-terminal-emulator}", "${SHELL:-bash} -l", "bash"};
}

// An npm install for both kinds; inside WSL it goes to the user's own prefix, since the
// distribution's global one needs root.
KindMap npmInstall(std::string_view install) {
  std::string wsl(install);
  // Only the first "-g" is rewritten: "npm install -g x" becomes "npm install -g --prefix ~/.local
  // x". A command without it stays the same for both kinds.
  if (auto at = wsl.find("-g"); at != std::string::npos) wsl.replace(at, 2, "-g --prefix ~/.local");
  return kinds(install, wsl);
}

std::string withArgs(std::string_view program, std::string_view args) {
  return std::string(program) + " " + std::string(args);
}

std::map<std::string, LanguageSettings> defaultLanguages(const HostPrograms& host) {
  std::map<std::string, LanguageSettings> langs;
  // Fields not named in these designated initializers keep LanguageSettings' own defaults.
  langs["go"] = {
      .insertSpaces = false,
      .run = both("go run {file}"),
      .format = both("gofmt"),
      .version = both("go version"),
      .lsp = both("gopls"),
      .lspInstall = both("go install golang.org/x/tools/gopls@latest"),
      .lspSettings =
          std::map<std::string, bj::value>{
              {"usePlaceholders", true}, {"completeUnimported", true}, {"staticcheck", false}},
  };
  langs["java"] = {
      .run = both("java {file}"),
      .version = both("java -version"),
  };
  langs["php"] = {
      .run = both("php {file}"),
      .version = both("php -v"),
      .lsp = both("intelephense --stdio"),
      .lspInstall = npmInstall("npm install -g intelephense"),
      .lspSettings = std::map<std::string, bj::value>{{"files", bj::object{{"maxSize", 5000000}}}},
  };
  langs["json"] = {.formatOnSave = true};
  // Built once and shared by the JavaScript and TypeScript entries, so both install the same
  // server versions.
  const KindMap tsInstall = npmInstall("npm install -g typescript-language-server@5 typescript@6");
  langs["javascript"] = {
      .tabSize = 2,
      .run = both("node {file}"),
      .version = both("node -v"),
      .lsp = both("typescript-language-server --stdio"),
      .lspInstall = tsInstall,
  };
  // No run command is set for TypeScript; only tab size, version, server and install are given.
  langs["typescript"] = {
      .tabSize = 2,
      .version = both("node -v"),
      .lsp = both("typescript-language-server --stdio"),
      .lspInstall = tsInstall,
  };
  langs["shell"] = {
      .tabSize = 2,
      .run = kinds(withArgs(host.bash, "{file}"), "bash {file}"),
      .format = both("shfmt -i 2"),
      .version = kinds(withArgs(host.bash, "--version"), "bash --version"),
  };
  return langs;
}

}  // namespace

// Null when no languages map is set or the id is absent; the pointer refers into the map and is
// valid only while that entry exists.
const LanguageSettings* Settings::language(std::string_view id) const {
  if (!languages) return nullptr;
  auto it = languages->find(std::string(id));
  return it == languages->end() ? nullptr : &it->second;
}

// Returns a copy, so the result does not depend on the map's lifetime.
std::optional<std::string> commandFor(const KindMap& commands, std::string_view kind) {
  auto it = commands.find(std::string(kind));
  if (it == commands.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> commandFor(const std::optional<KindMap>& commands,
                                      std::string_view kind) {
  // An absent map counts the same as a missing kind.
  if (!commands) return std::nullopt;
  return commandFor(*commands, kind);
}

// Agents run the same command in both kinds; only the install differs, through npmInstall.
AgentSettings agent(std::string_view name, std::string_view command, std::string_view install) {
  return AgentSettings{
      .name = std::string(name),
      .command = both(command),
      .install = npmInstall(install),
  };
}

// Editor defaults and search exclusions are the same on every host; only the host programs depend
// on hostOs.
Settings Defaults(HostOs hostOs) {
  const HostPrograms host = programsOf(hostOs);
  // The wsl kind of both terminal entries is the same on every host and launches through wt.exe
  // and wsl.exe, with the {distro} and {dir} placeholders kept in the text.
  return Settings{
      .editor =
          {
              .theme = "talvoro-dark",
              .fontFamily = "'JetBrains Mono', 'Cascadia Code', Consolas, monospace",
              .fontSize = 14,
              .fontLigatures = true,
              .tabSize = 4,
              .insertSpaces = true,
              .wordWrap = "off",
              .minimap = true,
              .renderWhitespace = "selection",
              .stickyScroll = true,
              .bracketPairs = true,
              .formatOnSave = false,
              .autoSave = false,
              .trimTrailing = true,
          },
      .defaultEnv = WindowsEnv,
      .lspEnabled = true,
      .searchExclude = "*.min.js, *.lock, *.map",
      .terminal = kinds(host.terminal, "wt.exe wsl.exe -d {distro} --cd {dir}"),
      .integratedTerminal = kinds(host.shell, "wsl.exe -d {distro} --cd {dir}"),
      .agents =
          std::vector<AgentSettings>{
              agent("Claude Code", "claude", "npm install -g @anthropic-ai/claude-code"),
              agent("Codex", "codex", "npm install -g @openai/codex"),
              agent("OpenCode", "opencode", "npm install -g opencode-ai"),
              agent("Gemini CLI", "gemini", "npm install -g @google/gemini-cli"),
          },
      .languages = defaultLanguages(host),
  };
}

}  // namespace tv::config
