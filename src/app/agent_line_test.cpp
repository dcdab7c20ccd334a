/*
 * Table test that pins the exact agent command line for each pair of environment and host,
 * covering quote escaping and the translation of UNC and drive folders.
 */
#include "app/agent_line.hpp"

#include <gtest/gtest.h>

namespace tv::app {
namespace {

TEST(AgentLine, BothEnvironmentsAndTheHost) {
  using platform::HostOs;
  struct Case {
    Env env;
    const char* command;
    const char* folder;
    HostOs host;
    const char* want;
  };
  const Env ubuntu{"wsl", "Ubuntu"}, windows{"windows", ""};
  // The fourth case puts double quotes around a folder with a space and rewrites a single quote in
  // the command as '\''; the fifth shows WSL chosen on a POSIX host.
  const Case cases[] = {
      {windows, "claude", "C:\\work\\app", HostOs::windows,
       "powershell.exe -NoLogo -NoExit -Command claude"},
      {windows, "tool --msg \"hi\"", "C:\\w", HostOs::windows,
       "powershell.exe -NoLogo -NoExit -Command tool --msg \\\"hi\\\""},
      {ubuntu, "claude", "\\\\wsl.localhost\\Ubuntu\\home\\user\\app", HostOs::windows,
       "wsl.exe -d Ubuntu --cd /home/user/app -- bash -lic 'claude; exec bash -l'"},
      {ubuntu, "say 'it'", "C:\\my work", HostOs::windows,
       "wsl.exe -d Ubuntu --cd \"/mnt/c/my work\" -- bash -lic 'say '\\''it'\\''; exec bash -l'"},
      {ubuntu, "claude", "\\\\wsl$\\Ubuntu\\srv", HostOs::posix,
       "wsl.exe -d Ubuntu --cd /srv -- bash -lic 'claude; exec bash -l'"},
      {windows, "claude", "/home/u", HostOs::posix, "claude; exec \"${SHELL:-bash}\" -l"},
  };
  // The command is streamed on failure to show which row broke.
  for (const auto& c : cases)
    EXPECT_EQ(agentLine(c.env, c.command, c.folder, c.host), c.want) << c.command;
}

}  // namespace
}  // namespace tv::app
