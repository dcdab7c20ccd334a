/*
 * Checks that isExternalUrl accepts only web and mail schemes in any case, rejecting look-alikes
 * such as "httpx:" and empty text. It also checks that openExternal refuses a file address before
 * launching anything, and that randomBytes returns the asked length and differs between calls.
 */
#include "platform/open_url.hpp"

#include <gtest/gtest.h>

#include "platform/random.hpp"

namespace tv::platform {
namespace {

TEST(OpenUrl, OnlyWebAndMailAddressesLeaveTheProgram) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://example.org/a?b", true},
      {"HTTP://x", true},
      {"mailto:a@b.c", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"", false},
      {"httpx://y", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isExternalUrl(c.url), c.ok) << c.url;
  auto refused = openExternal("file:///etc/passwd");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().text.find("not a web or mail address"), std::string::npos);
}

TEST(Random, GivesDistinctBytesOfTheAskedLength) {
  auto a = randomBytes(32), b = randomBytes(32);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32u);
  EXPECT_NE(*a, *b);
}

}  // namespace
}  // namespace tv::platform
