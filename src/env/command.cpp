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
  platform::ProcessSpec spec;
  if (env.isWSL()) {
    spec.program = "wsl.exe";
    spec.args = wslPrefix(env, dir);
    spec.args.insert(spec.args.end(), {"bash", "-lc", std::string(line)});
    return spec;
  }
  spec.dir = dir;
  if (host == HostOs::windows) {
    // /d skips AutoRun commands; /s makes cmd.exe strip exactly the outer pair of quotes, so
    // the line needs no quoting of its own.
    spec.program = "cmd.exe";
    spec.args = {"/d", "/s", "/c", std::string(line)};
    spec.commandLine = "cmd.exe /d /s /c \"" + std::string(line) + "\"";
  } else {
    spec.program = "/bin/sh";
    spec.args = {"-c", std::string(line)};
  }
  return spec;
}

platform::ProcessSpec ExecCommand(const Env& env, std::string_view dir,
                                  const std::vector<std::string>& extraEnv,
                                  std::string_view program, const std::vector<std::string>& args) {
  platform::ProcessSpec spec;
  if (env.isWSL()) {
    // The Linux env program sets the variables and runs the program without any shell.
    spec.program = "wsl.exe";
    spec.args = wslPrefix(env, dir);
    spec.args.push_back("env");
    spec.args.insert(spec.args.end(), extraEnv.begin(), extraEnv.end());
    spec.args.emplace_back(program);
    spec.args.insert(spec.args.end(), args.begin(), args.end());
    return spec;
  }
  spec.program = program;
  spec.args = args;
  spec.dir = dir;
  spec.env = extraEnv;
  return spec;
}

}  // namespace tv::env
