/*
 * Table tests for the WSL path helpers. ParseUNC is checked over both prefixes, letter case,
 * slashes, ".." and rejected inputs, and UNCPath and mntDrive over mount-point edge cases.
 * ToEnvPath runs against a WSL env, the host env and a kind spelled in upper case, and effective
 * is checked on its choice between a share's distribution and the requested one.
 */
#include "env/wslpath.hpp"

#include <gtest/gtest.h>

namespace tv::env {
namespace {

TEST(WslPath, ParseUNC) {
  struct Case {
    const char* path;
    std::optional<WslLocation> want;
  };
  const Case cases[] = {
      {R"(\\wsl.localhost\Ubuntu\home\ana\src)", WslLocation{"Ubuntu", "/home/ana/src"}},
      {R"(\\WSL$\Ubuntu-22.04)", WslLocation{"Ubuntu-22.04", "/"}},
      {R"(\\WSL$\Ubuntu-22.04\)", WslLocation{"Ubuntu-22.04", "/"}},
      {"//wsl.localhost/Debian/etc", WslLocation{"Debian", "/etc"}},
      {R"(\\Wsl.LocalHost\Ubuntu\a\..\b)", WslLocation{"Ubuntu", "/b"}},
      {R"(\\wsl.localhost\Ubuntu\..\..\x)", WslLocation{"Ubuntu", "/x"}},  // never above the share
      {R"(\\wsl.localhost\Ubuntu\a)"
       "\n",
       std::nullopt},
      {R"(\\wsl.localhost)", std::nullopt},
      {R"(\\wsl.localhostx\Ubuntu\a)", std::nullopt},
      {R"(\\server\share\x)", std::nullopt},
      {R"(C:\x)", std::nullopt},
      {"/home/ana", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseUNC(c.path), c.want) << c.path;
}

TEST(WslPath, UNCPathAndMountedDrives) {
  // Each pair maps a Linux path of the Ubuntu distro to the Windows path UNCPath should give; only
  // a lower-case letter directly after /mnt/ is a drive.
  const std::pair<const char*, const char*> cases[] = {
      {"/mnt/c/Users/ana", R"(C:\Users\ana)"},
      {"/mnt/d", R"(D:\)"},
      {"/mnt/d/", R"(D:\)"},
      {"/mnt/C/x", R"(\\wsl.localhost\Ubuntu\mnt\C\x)"},  // upper case: not a mount point
      {"/mnt/wsl/x", R"(\\wsl.localhost\Ubuntu\mnt\wsl\x)"},
      {"/mnt/", R"(\\wsl.localhost\Ubuntu\mnt\)"},
      {"/", R"(\\wsl.localhost\Ubuntu\)"},
      {"home/ana", R"(\\wsl.localhost\Ubuntu\home\ana)"},
      {"/home/ana", R"(\\wsl.localhost\Ubuntu\home\ana)"},
  };
  for (const auto& [linuxPath, want] : cases)
    EXPECT_EQ(UNCPath("Ubuntu", linuxPath), want) << linuxPath;
  EXPECT_EQ(mntDrive("/mnt/e/a/b"), (MountedDrive{'E', "a/b"}));
  // A second character after the letter makes it a folder name rather than a drive.
  EXPECT_FALSE(mntDrive("/mnt/ab"));
}

TEST(WslPath, ToEnvPath) {
  const Env ubuntu{"wsl", "Ubuntu"};
  const std::pair<const char*, const char*> cases[] = {
      {R"(C:\Users\ana\p)", "/mnt/c/Users/ana/p"},
      {"D:", "/mnt/d"},
      {"c:/x/y", "/mnt/c/x/y"},
      {R"(\\wsl$\Debian\srv)", "/srv"},  // the share's path, whatever the environment's distro
      {R"(\\server\share\x)", "//server/share/x"},
      {R"(src\main.go)", "src/main.go"},
  };
  for (const auto& [in, want] : cases) {
    EXPECT_EQ(ToEnvPath(ubuntu, in), want) << in;
    EXPECT_EQ(ToEnvPath(WindowsEnv, in), in);
    // The kind is matched exactly, so "WSL" counts as the host and every path comes back
    // unchanged.
    EXPECT_EQ(ToEnvPath(Env{"WSL", "Ubuntu"}, in), in);
  }
}

TEST(WslPath, Effective) {
  const Env debian{"wsl", "Debian"};
  EXPECT_EQ(effective(R"(\\wsl.localhost\Ubuntu\p)", WindowsEnv), (Env{"wsl", "Ubuntu"}));
  EXPECT_EQ(effective(R"(\\wsl$\Ubuntu\p)", debian), (Env{"wsl", "Ubuntu"}));
  // An empty kind stands for the host environment.
  EXPECT_EQ(effective(R"(C:\p)", Env{}), WindowsEnv);
  EXPECT_EQ(effective(R"(C:\p)", debian), debian);
  // A path outside any share keeps whatever environment was requested, even an unfamiliar kind.
  EXPECT_EQ(effective("/home/ana/p", Env{"other", ""}), (Env{"other", ""}));
}

}  // namespace
}  // namespace tv::env
