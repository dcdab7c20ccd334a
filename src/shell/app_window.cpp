#include "shell/app_window.hpp"

#include "platform/host.hpp"

namespace tv::shell {

const std::vector<std::string_view>& appBrowserNames() {
  static const std::vector<std::string_view> names =
      platform::kHostOs == platform::HostOs::windows
          ? std::vector<std::string_view>{"msedge.exe", "chrome.exe", "chromium.exe"}
          : std::vector<std::string_view>{"chromium",       "chromium-browser",
                                          "google-chrome",  "google-chrome-stable",
                                          "microsoft-edge", "microsoft-edge-stable"};
  return names;
}

platform::ProcessSpec appWindowLaunch(const std::string& browser, const std::string& url,
                                      const std::filesystem::path& profile) {
  return {.program = browser,
          .args = {"--app=" + url, "--user-data-dir=" + profile.string(), "--no-first-run",
                   "--no-default-browser-check"},
          .out = platform::Stdio::null,
          .err = platform::Stdio::null};
}

Result<platform::Process> openAppWindow(const std::string& url,
                                        const std::filesystem::path& profile) {
  for (std::string_view name : appBrowserNames()) {
    auto found = platform::findProgram(name);
    if (!found) continue;
    return platform::Process::start(appWindowLaunch(*found, url, profile));
  }
  return fail("no Chromium, Chrome or Edge is installed");
}

}  // namespace tv::shell
