/*
 * Checks how environment records become labels, quoted shell words and process specs. The host
 * kind is passed explicitly, so both the Windows and the POSIX branches run on any machine. Each
 * test compares the program, argument list, folder, command line and variables of the returned
 * spec with fixed expectations; no process is started.
 */
#include "env/command.hpp"

#include <gtest/gtest.h>

#include "platform/windows_args.hpp"

namespace tv::env {
namespace {

using Args = std::vector<std::string>;
// A WSL record whose kind is the lowercase "wsl". Its distro name feeds both the label and the -d
// argument.
const Env ubuntu{"wsl", "Ubuntu"};

TEST(Command, LabelAndQuote) {
  EXPECT_EQ(Label(ubuntu), "WSL: Ubuntu");
  EXPECT_EQ(Label(Env{"WSL", "Ubuntu"}, HostOs::windows), "Windows");  // kinds are case-sensitive
  EXPECT_EQ(Label(Env{}, HostOs::windows), "Windows");
  // For a non-WSL record the label comes from the host argument, not the record: the Windows
  // record on a POSIX host reads "Linux".
  EXPECT_EQ(Label(WindowsEnv, HostOs::posix), "Linux");

  struct Case {
    Env env;
    HostOs host;
    const char* text;
    const char* want;
  };
  // Quoting follows where the line will run. WSL always gets single quotes, and so does the
  // Windows record on a POSIX host, since /bin/sh runs it there. Only the Windows record on a
  // Windows host gets cmd.exe doubling, and an empty word still becomes a pair of quotes.
  const Case cases[] = {
      {ubuntu, HostOs::windows, "it's", R"('it'\''s')"},
      {ubuntu, HostOs::posix, "a b", "'a b'"},
      {WindowsEnv, HostOs::windows, R"(say "hi")", R"("say ""hi""")"},
      {WindowsEnv, HostOs::windows, "", R"("")"},
      {WindowsEnv, HostOs::posix, "it's $HOME", R"('it'\''s $HOME')"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShellQuote(c.env, c.text, c.host), c.want) << c.text;
}

// The WSL lines are the same on every host; the host kind differs by host.
TEST(Command, ShellLines) {
  for (HostOs host : {HostOs::windows, HostOs::posix}) {
    auto bare = Command(ubuntu, "", "go run .", host);
    EXPECT_EQ(bare.program, "wsl.exe");
    EXPECT_EQ(bare.args, (Args{"-d", "Ubuntu", "--exec", "bash", "-lc", "go run ."}));
    EXPECT_EQ(bare.dir, "");
    // WSL specs leave commandLine empty; only the cmd.exe case below fills it.
    EXPECT_EQ(bare.commandLine, "");

    // A \\wsl.localhost share of the same distro loses its share prefix and reaches --cd as a
    // Linux path.
    auto share = Command(ubuntu, R"(\\wsl.localhost\Ubuntu\home\ana\p)", "ls", host);
    EXPECT_EQ(share.args,
              (Args{"-d", "Ubuntu", "--cd", "/home/ana/p", "--exec", "bash", "-lc", "ls"}));
    // args[3] is the --cd value: drive C:\src maps to /mnt/c/src, with the drive letter
    // lowercased.
    EXPECT_EQ(Command(ubuntu, R"(C:\src)", "ls", host).args[3], "/mnt/c/src");
  }

  auto cmd = Command(WindowsEnv, R"(C:\p)", "php -v", HostOs::windows);
  EXPECT_EQ(cmd.program, "cmd.exe");
  // For cmd.exe the spec carries a whole command line: /d /s /c, then the line inside one pair of
  // quotes.
  EXPECT_EQ(cmd.commandLine, R"(cmd.exe /d /s /c "php -v")");
  EXPECT_EQ(cmd.dir, R"(C:\p)");
  // The line goes in untouched: cmd.exe strips exactly the outer quotes.
  EXPECT_EQ(Command(Env{}, "", R"(echo "a b" & dir)", HostOs::windows).commandLine,
            R"(cmd.exe /d /s /c "echo "a b" & dir")");

  // On a POSIX host the Windows-kind record runs through /bin/sh -c, and the folder is kept as
  // written.
  auto sh = Command(WindowsEnv, "/home/ana", "php -v", HostOs::posix);
  EXPECT_EQ(sh.program, "/bin/sh");
  EXPECT_EQ(sh.args, (Args{"-c", "php -v"}));
  EXPECT_EQ(sh.dir, "/home/ana");
}

TEST(Command, ProgramsWithArguments) {
  // The \\wsl$ form maps too, leaving /srv/repo. The variables go to env inside WSL in their given
  // order, so the spec's own dir and env stay empty.
  auto wsl = ExecCommand(ubuntu, R"(\\wsl$\Ubuntu\srv\repo)", {"GIT_OPTIONAL_LOCKS=0", "LC_ALL=C"},
                         "git", {"status", "--porcelain"});
  EXPECT_EQ(wsl.program, "wsl.exe");
  EXPECT_EQ(wsl.args, (Args{"-d", "Ubuntu", "--cd", "/srv/repo", "--exec", "env",
                            "GIT_OPTIONAL_LOCKS=0", "LC_ALL=C", "git", "status", "--porcelain"}));
  EXPECT_EQ(wsl.dir, "");
  EXPECT_TRUE(wsl.env.empty());
  // With no folder, variables or arguments, --cd is left out but env still comes before the
  // program.
  EXPECT_EQ(ExecCommand(ubuntu, "", {}, "gofmt", {}).args,
            (Args{"-d", "Ubuntu", "--exec", "env", "gofmt"}));

  // On the host no wrapper is added: the bare program name, the folder in dir, the variables in
  // env.
  auto host = ExecCommand(WindowsEnv, R"(C:\repo)", {"A=1"}, "git", {"log"});
  EXPECT_EQ(host.program, "git");
  EXPECT_EQ(host.args, Args{"log"});
  EXPECT_EQ(host.dir, R"(C:\repo)");
  EXPECT_EQ(host.env, Args{"A=1"});

  // On Windows wsl.exe receives one command line in the C runtime's convention.
  auto line =
      Command(ubuntu, R"(\\wsl.localhost\Ubuntu\home\ana)", R"(go run "a b.go")", HostOs::windows);
  Args argv{line.program};
  argv.insert(argv.end(), line.args.begin(), line.args.end());
  // The joined line has a space, so it is quoted and its inner quotes are escaped with
  // backslashes; wsl.exe can split it back into the same arguments.
  EXPECT_EQ(platform::windowsCommandLine(argv),
            R"(wsl.exe -d Ubuntu --cd /home/ana --exec bash -lc "go run \"a b.go\"")");
}

}  // namespace
}  // namespace tv::env
