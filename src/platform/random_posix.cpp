/*
 * Fills a string of the requested length with bytes from getrandom, looping until every byte is
 * filled.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "platform/random.hpp"

namespace tv::platform {

Result<std::string> randomBytes(std::size_t count) {
  std::string out(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    ssize_t n = ::getrandom(out.data() + got, count - got, 0);
    if (n < 0) {
      // A signal interrupting the call is retried rather than reported.
      if (errno == EINTR) continue;
      return fail(std::string("random source: ") + std::strerror(errno));
    }
    got += static_cast<std::size_t>(n);
  }
  return out;
}

}  // namespace tv::platform
