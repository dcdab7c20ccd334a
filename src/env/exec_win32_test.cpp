// What runs in WSL, run on Windows through the stand-in wsl.exe (the platform tests' child
// program under that name): the command lines, their quoting as a Windows program reads them,
// the folder and variables handed over, and wsl.exe's UTF-16 messages.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "env/exec.hpp"
#include "env/wslpath.hpp"
#include "testing/scoped_env.hpp"

namespace tv::env {
namespace {

using namespace std::chrono_literals;
const Env ubuntu{"wsl", "Ubuntu"};

class WslStandIn : public testing::Test {
 protected:
  // scripts/windows/test.sh runs each test from the build folder, where the build put it.
  test::ScopedEnv path_{
      "PATH", test::pathWithFirst((std::filesystem::current_path() / "wsl-standin").string())};
};

TEST_F(WslStandIn, ListDistros) {
  auto names = ListDistros({});
  ASSERT_TRUE(names) << names.error().text;
  EXPECT_EQ(*names, (std::vector<std::string>{"Ubuntu", "Debian"}));

  test::ScopedEnv noWsl("PATH", R"(C:\windows\system32)");
  auto none = ListDistros({});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().code, Errc::not_found);
  EXPECT_EQ(none.error().text, R"(wsl.exe -l: program "wsl.exe" not found in PATH)");
}

TEST_F(WslStandIn, Home) {
  EXPECT_EQ(Home(ubuntu, {}), R"(\\wsl.localhost\Ubuntu\home\ana)");
  {
    test::ScopedEnv home("TALVORO_WSL_HOME", "/mnt/c/Users/ana");
    EXPECT_EQ(Home(Env{"wsl", "Debian"}, {}), R"(C:\Users\ana)");
  }
  EXPECT_EQ(Home(Env{"wsl", "Nope"}, {}).error().text,
            "There is no distribution with the supplied name.\n"
            "Error code: Wsl/Service/WSL_E_DISTRO_NOT_FOUND: exit status 1");
}

// Each argument reaches the Linux program as it was given, through a Windows command line.
TEST_F(WslStandIn, ExecHandsOverFolderVariablesInputAndArguments) {
  const std::vector<std::string> tricky{"a b",     R"(say "hi")", R"(C:\dir\)", "",
                                        "ñandú €", "%PATH%",      R"(\\"x\")",  "tab\there"};
  std::vector<std::string> args{"cwd", "env:TV_X", "env:HOME", "cat", "args"};
  args.insert(args.end(), tricky.begin(), tricky.end());
  auto out = Exec(ubuntu, {}, R"(\\wsl.localhost\Ubuntu\home\ana\my project)", "from stdin\n",
                  {"TV_X=1", "TV_X=two words"}, "tv-child", args);
  ASSERT_TRUE(out) << out.error().msg;
  std::string want = "/home/ana/my project\ntwo words\n/home/ana\nfrom stdin\n";
  for (const auto& a : tricky)
    want += a + "\n";
  EXPECT_EQ(*out, want);
}

TEST_F(WslStandIn, Failures) {
  auto unknown = Exec(Env{"wsl", "Nope"}, {}, "", std::nullopt, {}, "tv-child", {});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().msg,
            "There is no distribution with the supplied name.\n"
            "Error code: Wsl/Service/WSL_E_DISTRO_NOT_FOUND");
  EXPECT_EQ(unknown.error().exit->code, 1);

  auto failing =
      Exec(ubuntu, {}, "", std::nullopt, {}, "tv-child", {"out:partial", "err: bad ", "exit:2"});
  ASSERT_FALSE(failing);
  EXPECT_EQ(failing.error().msg, "bad");
  EXPECT_EQ(failing.error().out, "partial\n");
  EXPECT_EQ(failing.error().exit->code, 2);

  auto o = Output(ubuntu, {}, "", "out:out err:err exit:3");
  EXPECT_EQ(o.text, "out\nerr");
  ASSERT_FALSE(o.status);
  EXPECT_EQ(o.status.error().text, "exit status 3");

  const auto began = std::chrono::steady_clock::now();
  auto slow = Output(ubuntu, Context().withTimeout(200ms), "", "out:begun sleep");
  ASSERT_FALSE(slow.status);
  EXPECT_EQ(slow.status.error().code, Errc::timeout);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
}

}  // namespace
}  // namespace tv::env
