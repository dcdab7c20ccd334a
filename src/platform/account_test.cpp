/*
 * Checks the POSIX account lookup: a listed user id is named from the database whatever $USER
 * holds, and an unlisted one falls back to the environment.
 */
#include "platform/account.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "testing/scoped_env.hpp"

namespace tv::platform {
namespace {

using test::ScopedEnv;

TEST(Account, TheDatabaseWinsOverTheEnvironment) {
  const passwd* me = ::getpwuid(::geteuid());
  if (!me) GTEST_SKIP() << "this user id has no entry in the account database";
  ScopedEnv user("USER", "someone-else");
  EXPECT_EQ(accountName(), me->pw_name);
}

TEST(Account, AnUnlistedUserFallsBackToTheEnvironment) {
  // Searches upward for the first user id that has no database entry.
  unsigned long unlisted = 3999999;
  while (::getpwuid(static_cast<uid_t>(unlisted)))
    ++unlisted;

  struct Case {
    const char* user;
    const char* logname;
    std::string want;
  };
  // An empty $USER counts as unset; with neither variable set, the result is empty.
  for (const Case& c : {Case{"ana", "luis", "ana"}, Case{"", "luis", "luis"},
                        Case{nullptr, "luis", "luis"}, Case{nullptr, nullptr, ""}}) {
    ScopedEnv user("USER", c.user);
    ScopedEnv logname("LOGNAME", c.logname);
    EXPECT_EQ(accountNameOf(unlisted), c.want) << (c.user ? c.user : "(unset)");
  }
}

}  // namespace
}  // namespace tv::platform
