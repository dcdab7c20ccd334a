#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "base/text.hpp"
#include "platform/open_url.hpp"

extern char** environ;

namespace tv::platform {

bool isExternalUrl(std::string_view url) {
  auto starts = [&](std::string_view p) {
    if (url.size() < p.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://") || starts("mailto:");
}

Status openExternal(std::string_view url) {
  if (!isExternalUrl(url))
    return fail("refusing to open " + quote(url) + ": not a web or mail address");
  std::string arg(url);
  char prog[] = "xdg-open";
  char* argv[] = {prog, arg.data(), nullptr};
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ);
  if (rc != 0) return fail(std::string("xdg-open: ") + std::strerror(rc));
  std::thread([pid] {
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

}  // namespace tv::platform
