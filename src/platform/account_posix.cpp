#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/account.hpp"

namespace tv::platform {
namespace {

std::string envValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

std::string accountNameOf(unsigned long uid) {
  // The database names the account even where the environment was set up by someone else
  // (sudo, su without -l, a service manager).
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int err =
        ::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found);
    if (err == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (err == 0 && found && found->pw_name && *found->pw_name) return found->pw_name;
    break;
  }
  // Containers often run with a user id the database does not list.
  std::string name = envValue("USER");
  if (name.empty()) name = envValue("LOGNAME");
  return name;
}

std::string accountName() {
  return accountNameOf(::geteuid());
}

}  // namespace tv::platform
