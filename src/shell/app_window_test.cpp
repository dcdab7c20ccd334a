#include "shell/app_window.hpp"

#include <gtest/gtest.h>

#include <map>

#include "platform/path_text.hpp"

namespace tv::shell {
namespace {

using platform::HostOs;

TEST(AppWindow, WindowsBrowsersAndProfileComeFromTheUsersFolders) {
  const std::map<std::string, std::string, std::less<>> vars = {
      {"ProgramFiles(x86)", "C:\\Program Files (x86)"},
      {"ProgramFiles", "C:\\Program Files"},
      {"LocalAppData", "C:\\Users\\Zoë\\AppData\\Local"}};
  const auto env = [&](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(name);
    return it == vars.end() ? std::nullopt : std::optional(it->second);
  };
  const auto paths = installedBrowserPaths(HostOs::windows, env);
  ASSERT_EQ(paths.size(), 6u);
  EXPECT_EQ(paths[0], "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe");
  EXPECT_EQ(paths[2], "C:\\Users\\Zoë\\AppData\\Local\\Microsoft\\Edge\\Application\\msedge.exe");
  EXPECT_EQ(appWindowProfile(HostOs::windows, "C:\\Users\\Zoë\\AppData\\Roaming\\talvoro", env),
            platform::pathFromUtf8("C:\\Users\\Zoë\\AppData\\Local\\talvoro\\app-window"));
  // The name reaches the browser as the user's folder is named, not in a code page.
  EXPECT_EQ(appWindowLaunch("msedge.exe", "http://127.0.0.1:1/",
                            appWindowProfile(HostOs::windows, "C:\\cfg", env))
                .args[1],
            "--user-data-dir=C:\\Users\\Zoë\\AppData\\Local\\talvoro\\app-window");

  // Elsewhere the browser is looked up by name and the profile stays with the configuration.
  EXPECT_TRUE(installedBrowserPaths(HostOs::posix, env).empty());
  EXPECT_EQ(appWindowProfile(HostOs::posix, "/home/zoe/.config/talvoro", env),
            std::filesystem::path("/home/zoe/.config/talvoro/app-window"));
  // Without LocalAppData the configuration folder serves on Windows too.
  const auto none = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  EXPECT_EQ(appWindowProfile(HostOs::windows, "C:\\cfg", none),
            std::filesystem::path("C:\\cfg") / "app-window");
}

}  // namespace
}  // namespace tv::shell
