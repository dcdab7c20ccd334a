#include <string>
#include <thread>

#include "base/text.hpp"
#include "platform/open_url.hpp"
#include "platform/process.hpp"

namespace tv::platform {

Status openExternal(std::string_view url) {
  if (!isExternalUrl(url))
    return fail("refusing to open " + quote(url) + ": not a web or mail address");
  ProcessSpec launch;
  launch.program = "xdg-open";
  launch.args = {std::string(url)};
  launch.out = Stdio::null;
  launch.err = Stdio::null;
  launch.outlivesUs = true;  // what it opens is the user's, not ours
  auto child = TV_TRY(Process::start(launch));
  // The desktop's opener may linger while it hands the address over; reap it aside.
  std::thread([c = std::move(child)]() mutable { (void)c.wait(); }).detach();
  return {};
}

}  // namespace tv::platform
