#include "platform/account.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tv::platform {
namespace {

// Sets or removes an environment variable for one test, restoring it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Account, TheDatabaseWinsOverTheEnvironment) {
  const passwd* me = ::getpwuid(::geteuid());
  if (!me) GTEST_SKIP() << "this user id has no entry in the account database";
  ScopedEnv user("USER", "someone-else");
  EXPECT_EQ(accountName(), me->pw_name);
}

TEST(Account, AnUnlistedUserFallsBackToTheEnvironment) {
  unsigned long unlisted = 3999999;
  while (::getpwuid(static_cast<uid_t>(unlisted)))
    ++unlisted;

  struct Case {
    const char* user;
    const char* logname;
    std::string want;
  };
  for (const Case& c : {Case{"ana", "luis", "ana"}, Case{"", "luis", "luis"},
                        Case{nullptr, "luis", "luis"}, Case{nullptr, nullptr, ""}}) {
    ScopedEnv user("USER", c.user);
    ScopedEnv logname("LOGNAME", c.logname);
    EXPECT_EQ(accountNameOf(unlisted), c.want) << (c.user ? c.user : "(unset)");
  }
}

}  // namespace
}  // namespace tv::platform
