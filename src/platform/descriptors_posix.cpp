/*
 * Lifts the soft RLIMIT_NOFILE to the hard limit and returns the limit in force, or the errno text
 * when a call fails.
 */
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/descriptors.hpp"

namespace tv::platform {

Result<std::uint64_t> raiseOpenFileLimit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return fail(std::string("open file limit: ") + std::strerror(errno));
  // Already at the hard limit: no setrlimit call is made.
  if (limit.rlim_cur == limit.rlim_max) return static_cast<std::uint64_t>(limit.rlim_cur);
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
    return fail(std::string("open file limit: ") + std::strerror(errno));
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace tv::platform
