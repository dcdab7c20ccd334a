/*
 * Exercises Exec, Output, Home and ListDistros with real child processes on a POSIX host.
 * testdata/bin is placed first on PATH once for the suite, so wsl.exe resolves there. Non-WSL
 * cases run ordinary shell tools. WSL cases check the distro list, the home mapping, and that the
 * folder, variables and input reach the program. All cases check how failures and deadlines
 * surface as messages, exit codes and error codes.
 */
#include "env/exec.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "env/wslpath.hpp"

namespace tv::env {
namespace {

using namespace std::chrono_literals;
const Env ubuntu{"wsl", "Ubuntu"};

// The stand-in wsl.exe of testdata/bin comes first on PATH for every test here.
class Run : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Prepended with ':' in POSIX PATH form and set once for the suite; every later test relies on
    // it.
    const std::string path = std::string(TALVORO_ENV_TESTDATA "/bin:") + std::getenv("PATH");
    ::setenv("PATH", path.c_str(), 1);
  }
};

TEST_F(Run, ListDistros) {
  auto names = ListDistros({});
  ASSERT_TRUE(names) << names.error().text;
  // Order is kept, and the filtering in ListDistros applies to whatever the listing holds.
  EXPECT_EQ(*names, (std::vector<std::string>{"Ubuntu", "Debian"}));

  // PATH is saved so it can be restored and later tests still find wsl.exe.
  const std::string path = std::getenv("PATH");
  ::setenv("PATH", "/usr/bin:/bin", 1);  // no WSL on this machine
  auto none = ListDistros({});
  ::setenv("PATH", path.c_str(), 1);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().code, Errc::not_found);
  // wrap prefixes "wsl.exe -l: " to the start failure, and the not_found code survives.
  EXPECT_EQ(none.error().text, R"(wsl.exe -l: program "wsl.exe" not found in PATH)");
}

TEST_F(Run, Home) {
  EXPECT_EQ(Home(ubuntu, {}), R"(\\wsl.localhost\Ubuntu\home\ana)");
  ::setenv("TALVORO_WSL_HOME", "/mnt/c/Users/ana", 1);
  // With TALVORO_WSL_HOME set, the home reported under /mnt/c maps back to a drive path.
  EXPECT_EQ(Home(Env{"wsl", "Debian"}, {}), R"(C:\Users\ana)");
  ::unsetenv("TALVORO_WSL_HOME");

  // A non-WSL record fails before any process starts.
  EXPECT_EQ(Home(WindowsEnv, {}).error().text, "Home only applies to WSL");
  // wsl.exe's own message, decoded from UTF-16, comes first.
  EXPECT_EQ(Home(Env{"wsl", "Nope"}, {}).error().text,
            "There is no distribution with the supplied name.\n"
            "Error code: Wsl/Service/WSL_E_DISTRO_NOT_FOUND: exit status 1");
}

TEST_F(Run, ExecInWsl) {
  const auto dir = std::filesystem::temp_directory_path();
  // The folder is a UNC path onto the distro. TV_X is given twice and the later entry wins, so the
  // shell prints 2.
  auto out = Exec(ubuntu, {}, UNCPath("Ubuntu", dir.string()), "from stdin", {"TV_X=1", "TV_X=2"},
                  "sh", {"-c", R"(pwd; echo "$TV_X $HOME"; cat)"});
  ASSERT_TRUE(out) << out.error().msg;
  // pwd shows the UNC folder was mapped back to the temp directory's Linux path; cat returns the
  // input without an added newline.
  EXPECT_EQ(*out, dir.string() + "\n2 /home/ana\nfrom stdin");
}

TEST_F(Run, ExecErrors) {
  struct Case {
    const char* name;
    Env env;
    std::string program;
    std::vector<std::string> args;
    std::string msg;
    Errc code;
    int exit;  // -2: never started
  };
  // Each case fixes where the message comes from. Standard error wins even when standard output
  // also printed, surrounding spaces are trimmed, and silent output falls back to the exit status.
  const Case cases[] = {
      {"standard error first",
       WindowsEnv,
       "sh",
       {"-c", "echo out; echo ' bad thing ' >&2; exit 2"},
       "bad thing",
       Errc::other,
       2},
      {"else standard output",
       WindowsEnv,
       "sh",
       {"-c", "echo only out; exit 1"},
       "only out",
       Errc::other,
       1},
      {"else the exit status", WindowsEnv, "false", {}, "exit status 1", Errc::other, 1},
      {"not found",
       WindowsEnv,
       "tv-no-such-tool",
       {},
       R"(program "tv-no-such-tool" not found in PATH)",
       Errc::not_found,
       -2},
      {"unknown distribution",
       Env{"wsl", "Nope"},
       "true",
       {},
       "There is no distribution with the supplied name.\n"
       "Error code: Wsl/Service/WSL_E_DISTRO_NOT_FOUND",
       Errc::other,
       1},
  };
  for (const auto& c : cases) {
    auto r = Exec(c.env, {}, "", std::nullopt, {}, c.program, c.args);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().msg, c.msg) << c.name;
    EXPECT_EQ(Error(r.error()).code, c.code) << c.name;
    // -2 stands for a run that never started, where exit is empty.
    EXPECT_EQ(r.error().exit ? r.error().exit->code : -2, c.exit) << c.name;
  }
  // Success gives the bytes exactly as printed.
  EXPECT_EQ(Exec(WindowsEnv, {}, "", std::nullopt, {}, "printf", {R"(a\r\nb)"}), "a\r\nb");
}

TEST_F(Run, OutputInterleavesAndKeepsText) {
  for (const Env& env : {WindowsEnv, ubuntu}) {
    // Merged output shows both lines in print order, while the status still fails with exit 3.
    auto o = Output(env, {}, "", "echo out; echo err >&2; exit 3");
    EXPECT_EQ(o.text, "out\nerr");
    ASSERT_FALSE(o.status);
    EXPECT_EQ(o.status.error().text, "exit status 3");
  }
}

TEST_F(Run, DeadlineEndsTheRun) {
  const auto began = std::chrono::steady_clock::now();
  // The background sleep keeps the tree alive, so the deadline has to kill the whole tree. Nothing
  // printed before the kill, so the text is empty.
  auto o = Output(ubuntu, Context().withTimeout(200ms), "", "sleep 300 & sleep 300; echo never");
  ASSERT_FALSE(o.status);
  EXPECT_EQ(o.status.error().code, Errc::timeout);
  EXPECT_EQ(o.text, "");

  auto e = Exec(WindowsEnv, Context().withTimeout(200ms), "", std::nullopt, {}, "sleep", {"300"});
  ASSERT_FALSE(e);
  EXPECT_EQ(Error(e.error()).code, Errc::timeout);
  // The message comes from the context's reason, since the killed program printed nothing.
  EXPECT_EQ(e.error().msg, "timed out after 200 ms");
  // The 5 s bound shows that neither run waited out its 300 s sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
}

}  // namespace
}  // namespace tv::env
