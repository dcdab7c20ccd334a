/*
 * Opens a URL in its own app window of an installed Chromium, Chrome or Edge browser.
 * openAppWindow first tries fixed Windows install paths built from environment variables, then
 * looks up known program names, and starts the first one found with the arguments from
 * appWindowLaunch. installedBrowserPaths and appWindowProfile take the host and an environment
 * lookup as parameters rather than reading them, so their results depend only on what they are
 * given. appWindowProfile chooses the browser's user-data folder.
 */
#include "shell/app_window.hpp"

#include "env/winpath.hpp"
#include "platform/environment.hpp"
#include "platform/host.hpp"
#include "platform/path_text.hpp"

namespace tv::shell {

const std::vector<std::string_view>& appBrowserNames() {
  // The list is built once on the first call, from the compile-time host.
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
  // These are Chromium switches: --app opens the URL as a window without browser controls, and
  // --user-data-dir gives the window its own profile. Both output streams are discarded.
  return {.program = browser,
          .args = {"--app=" + url, "--user-data-dir=" + platform::utf8Text(profile),
                   "--no-first-run", "--no-default-browser-check"},
          .out = platform::Stdio::null,
          .err = platform::Stdio::null};
}

std::vector<std::string> installedBrowserPaths(
    platform::HostOs host, const std::function<std::optional<std::string>(std::string_view)>& env) {
  std::vector<std::string> out;
  // Other hosts get no fixed paths and rely on the lookup by name.
  if (host != platform::HostOs::windows) return out;
  // The order of the entries is the preference order: Edge before Chrome.
  const std::pair<std::string_view, std::string_view> places[] = {
      {"ProgramFiles(x86)", "Microsoft\\Edge\\Application\\msedge.exe"},
      {"ProgramFiles", "Microsoft\\Edge\\Application\\msedge.exe"},
      {"LocalAppData", "Microsoft\\Edge\\Application\\msedge.exe"},
      {"ProgramFiles", "Google\\Chrome\\Application\\chrome.exe"},
      {"ProgramFiles(x86)", "Google\\Chrome\\Application\\chrome.exe"},
      {"LocalAppData", "Google\\Chrome\\Application\\chrome.exe"},
  };
  for (const auto& [variable, rest] : places)
    if (auto base = env(variable); base && !base->empty())
      out.push_back(winpath::join({*base, std::string(rest)}));
  return out;
}

std::filesystem::path appWindowProfile(
    platform::HostOs host, const std::filesystem::path& configDir,
    const std::function<std::optional<std::string>(std::string_view)>& env) {
  // On Windows with LocalAppData set, the profile is LocalAppData\talvoro\app-window; otherwise it
  // is app-window under configDir.
  if (host == platform::HostOs::windows)
    if (auto local = env("LocalAppData"); local && !local->empty())
      return platform::pathFromUtf8(winpath::join({*local, "talvoro", "app-window"}));
  return configDir / "app-window";
}

Result<platform::Process> openAppWindow(const std::string& url,
                                        const std::filesystem::path& profile) {
  std::error_code ec;
  // An error from exists counts as the file being absent.
  for (const std::string& path : installedBrowserPaths(platform::kHostOs, platform::getEnv))
    if (std::filesystem::exists(platform::pathFromUtf8(path), ec))
      return platform::Process::start(appWindowLaunch(path, url, profile));
  for (std::string_view name : appBrowserNames()) {
    auto found = platform::findProgram(name);
    if (!found) continue;
    return platform::Process::start(appWindowLaunch(*found, url, profile));
  }
  // Reached only when no fixed path exists and no name is found.
  return fail("no Chromium, Chrome or Edge is installed");
}

}  // namespace tv::shell
