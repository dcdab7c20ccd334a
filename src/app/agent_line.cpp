/*
 * Builds the single command line that starts an agent and then leaves an interactive login shell,
 * choosing its form by environment first and host second.
 */
#include "app/agent_line.hpp"

#include "env/command.hpp"
#include "env/wslpath.hpp"
#include "runner/expand.hpp"

namespace tv::app {

std::string agentLine(const Env& env, std::string_view command, std::string_view folder,
                      platform::HostOs host) {
  // WSL is checked before the host, so it applies even on a POSIX host; the folder becomes a Linux
  // path for --cd.
  if (env.isWSL()) {
    return "wsl.exe -d " + runner::windowsArg(env.distro) + " --cd " +
           runner::windowsArg(env::ToEnvPath(env, folder)) + " -- bash -lic " +
           env::ShellQuote(env, std::string(command) + "; exec bash -l", host);
  }
  if (host == platform::HostOs::windows) {
    std::string line = "powershell.exe -NoLogo -NoExit -Command ";
    // Only double quotes are rewritten, each as \"; every other character is copied unchanged.
    for (const char c : command)
      line += c == '"' ? std::string("\\\"") : std::string(1, c);
    return line;
  }
  // The folder is not used here; the line has to be run in it.
  return std::string(command) + "; exec \"${SHELL:-bash}\" -l";
}

}  // namespace tv::app
