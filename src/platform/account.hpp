#pragma once
// Who runs this program and on which machine, as the system names them.
#include <string>

namespace tv::platform {

// The current user's account name: on Windows as it reports it (usually DOMAIN\name); elsewhere
// from the account database, else $USER, else $LOGNAME. Empty when none of them knows.
std::string accountName();

#ifndef _WIN32
// The account name of a user id by the same rules, so the fallback can be reached in tests.
std::string accountNameOf(unsigned long uid);
#endif

}  // namespace tv::platform
