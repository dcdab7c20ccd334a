#include "env/command.hpp"

#include "env/wslpath.hpp"

namespace tv::env {
namespace {

std::string replaceAll(std::string_view text, char what, std::string_view with) {
  std::string out;
  for (char c : text) {
    if (c == what) {
      out += with;
    } else {
      out += c;
    }
  }
  return out;
}

// wsl.exe's arguments up to the program it runs.
std::vector<std::string> wslPrefix(const Env& env, std::string_view dir) {
  std::vector<std::string> args{"-d", env.distro};
  if (!dir.empty()) {
    args.push_back("--cd");
    args.push_back(ToEnvPath(env, dir));
  }
  args.push_back("--exec");
  return args;
}

}  // namespace

std::string Label(const Env& env, HostOs host) {
  if (env.isWSL()) return "WSL: " + env.distro;
  return host == HostOs::windows ? "Windows" : "Linux";
}

std::string ShellQuote(const Env& env, std::string_view text, HostOs host) {
  if (!env.isWSL() && host == HostOs::windows) return '"' + replaceAll(text, '"', "\"\"") + '"';
  return '\'' + replaceAll(text, '\'', R"('\'')") + '\'';
}

platform::ProcessSpec Command(const Env& env, std::string_view dir, std::string_view line,
                              HostOs host) {
  platform::ProcessSpec launch;
  if (env.isWSL()) {
    launch.program = "wsl.exe";
    launch.args = wslPrefix(env, dir);
    launch.args.insert(launch.args.end(), {"bash", "-lc", std::string(line)});
    return launch;
  }
  launch.dir = dir;
  if (host == HostOs::windows) {
    // /d skips AutoRun commands; /s makes cmd.exe strip exactly the outer pair of quotes, so
    // the line needs no quoting of its own.
    launch.program = "cmd.exe";
    launch.args = {"/d", "/s", "/c", std::string(line)};
    launch.commandLine = "cmd.exe /d /s /c \"" + std::string(line) + "\"";
  } else {
    launch.program = "/bin/sh";
    launch.args = {"-c", std::string(line)};
  }
  return launch;
}

platform::ProcessSpec ExecCommand(const Env& env, std::string_view dir,
                                  const std::vector<std::string>& extraEnv,
                                  std::string_view program, const std::vector<std::string>& args) {
  platform::ProcessSpec launch;
  if (env.isWSL()) {
    // The Linux env program sets the variables and runs the program without any shell.
    launch.program = "wsl.exe";
    launch.args = wslPrefix(env, dir);
    launch.args.push_back("env");
    launch.args.insert(launch.args.end(), extraEnv.begin(), extraEnv.end());
    launch.args.emplace_back(program);
    launch.args.insert(launch.args.end(), args.begin(), args.end());
    return launch;
  }
  launch.program = program;
  launch.args = args;
  launch.dir = dir;
  launch.env = extraEnv;
  return launch;
}

}  // namespace tv::env
