#pragma once
// The page in an app window of an installed Chromium, Chrome or Edge: a window of its own
// without tabs or address bar, where the page receives the chords a browser tab keeps for
// itself (Ctrl+W, Ctrl+N, Ctrl+T, Ctrl+Tab).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "platform/host.hpp"
#include "platform/process.hpp"

namespace tv::shell {

// The browsers tried, in order, by the names their programs have on this system.
const std::vector<std::string_view>& appBrowserNames();

// The command line that shows `url` in an app window using the profile folder `profile` (its
// own, so that the window is a process of its own and never a tab of the user's browser).
platform::ProcessSpec appWindowLaunch(const std::string& browser, const std::string& url,
                                      const std::filesystem::path& profile);

// Where a browser is installed outside the search path: Edge and Chrome on Windows live under
// the program folders, named from the environment's ProgramFiles(x86), ProgramFiles and
// LocalAppData values (none on other hosts).
std::vector<std::string> installedBrowserPaths(
    platform::HostOs host, const std::function<std::optional<std::string>(std::string_view)>& env);

// The app window's profile folder: on Windows under %LocalAppData% (machine-local, as browser
// profiles are), elsewhere in the configuration folder.
std::filesystem::path appWindowProfile(
    platform::HostOs host, const std::filesystem::path& configDir,
    const std::function<std::optional<std::string>(std::string_view)>& env);

// Starts the first browser found; fails when none is installed.
Result<platform::Process> openAppWindow(const std::string& url,
                                        const std::filesystem::path& profile);

}  // namespace tv::shell
