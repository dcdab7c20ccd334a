/*
 * Checks the built-in defaults and the helpers around them: each Defaults() call yields an
 * independent record, host-dependent commands follow the HostOs argument while the WSL ones stay
 * fixed, agent() rewrites an npm install for WSL, and commandFor keeps a disabled (empty) command
 * apart from a kind with no entry.
 */
#include "config/settings.hpp"

#include <gtest/gtest.h>

namespace tv::config {
namespace {

// Mutating the optional terminal map, a nested run map, an agent's command and php's server
// settings in one record must leave a second Defaults() untouched; any state shared between calls
// would fail the checks below.
TEST(Settings, DefaultsAreFreshOnEveryCall) {
  Settings a = Defaults();
  a.terminal->emplace("extra", "x");
  a.languages->at("go").run->at("wsl") = "changed";
  a.agents->at(0).command->clear();
  a.languages->at("php").lspSettings->clear();

  const Settings b = Defaults();
  EXPECT_FALSE(b.terminal->contains("extra"));
  EXPECT_EQ(commandFor(b.language("go")->run, "wsl"), "go run {file}");
  EXPECT_EQ(commandFor(b.agents->at(0).command, "windows"), "claude");
  EXPECT_TRUE(b.language("php")->lspSettings->contains("files"));
}

TEST(Settings, HostProgramsFollowTheHost) {
  struct Case {
    HostOs host;
    const char *terminal, *shell, *bashRun;
  };
  for (const Case& c : {
           Case{HostOs::windows, "wt.exe -d {dir}", "powershell.exe -NoLogo",
                R"("C:\Program Files\Git\bin\bash.exe" {file})"},
           Case{HostOs::posix, "${TERMINAL:-x-terminal-emulator}", "${SHELL:-bash} -l",
                "bash {file}"},
       }) {
    const Settings s = Defaults(c.host);
    EXPECT_EQ(commandFor(s.terminal, "windows"), c.terminal);
    EXPECT_EQ(commandFor(s.integratedTerminal, "windows"), c.shell);
    EXPECT_EQ(commandFor(s.language("shell")->run, "windows"), c.bashRun);
    // Inside WSL the programs are the distribution's whatever the host.
    EXPECT_EQ(commandFor(s.language("shell")->run, "wsl"), "bash {file}");
    EXPECT_EQ(commandFor(s.integratedTerminal, "wsl"), "wsl.exe -d {distro} --cd {dir}");
  }
}

TEST(Settings, AgentInstallsIntoTheUsersPrefixInsideWSL) {
  struct Case {
    const char* install;
    const char* wsl;
  } cases[] = {
      {"npm install -g @openai/codex", "npm install -g --prefix ~/.local @openai/codex"},
      {"npm i -g a -g b", "npm i -g --prefix ~/.local a -g b"},  // the first -g only
      {"pip install --user x", "pip install --user x"},
  };
  // The third case has no "-g", so its WSL install is the Windows text unchanged.
  for (const auto& c : cases) {
    const AgentSettings a = agent("A", "a --x", c.install);
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.command, (KindMap{{"windows", "a --x"}, {"wsl", "a --x"}}));
    EXPECT_EQ(a.install, (KindMap{{"windows", c.install}, {"wsl", c.wsl}}));
  }
}

TEST(Settings, CommandLookupTellsMissingFromDisabled) {
  const KindMap m{{"wsl", ""}};
  EXPECT_EQ(commandFor(m, "wsl"), "");
  EXPECT_EQ(commandFor(m, "windows"), std::nullopt);
  EXPECT_EQ(commandFor(std::optional<KindMap>{}, "wsl"), std::nullopt);
  // A language the defaults do not know gives a null pointer, not an empty entry.
  EXPECT_EQ(Defaults().language("python"), nullptr);
}

}  // namespace
}  // namespace tv::config
