/*
 * Tests each access rule on header values alone, without a running server.
 */
#include "bridge/access.hpp"

#include <gtest/gtest.h>

namespace tv::bridge {
namespace {

// Each token must be 64 lowercase hex characters, and two calls must give different tokens.
TEST(Access, TokenIsFreshHex) {
  auto a = newToken(), b = newToken();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 64u);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(*a, *b);
}

TEST(Access, HostMustNameThisLoopbackServer) {
  EXPECT_TRUE(hostAllowed("127.0.0.1:8080", 8080));
  EXPECT_TRUE(hostAllowed("localhost:8080", 8080));
  // The refused hosts are another port, another host, a missing port, IPv6 loopback, a host with a
  // longer name, different case with trailing bytes, and an empty header.
  for (const char* h : {"127.0.0.1:8081", "evil.example:8080", "127.0.0.1", "[::1]:8080",
                        "localhost.evil:8080", "LOCALHOST:8080x", ""})
    EXPECT_FALSE(hostAllowed(h, 8080)) << h;
}

TEST(Access, CookieOrBearerCarriesTheToken) {
  const std::string t = "abc123";
  struct Case {
    const char* cookie;
    const char* auth;
    bool ok;
  } cases[] = {
      {"talvoro_session=abc123", "", true},
      {"a=1; talvoro_session=abc123; b=2", "", true},
      {"talvoro_session=abc124", "", false},
      {"talvoro_session=abc1234", "", false},
      {"other=abc123", "", false},
      {"", "Bearer abc123", true},
      {"", "Bearer abc12", false},
      {"", "Basic abc123", false},
      {"talvoro_session=wrong", "Bearer abc123", true},
      {"", "", false},
  };
  // A wrong cookie does not spoil a matching Bearer token. A value one character shorter or longer
  // than the token fails.
  for (const auto& c : cases)
    EXPECT_EQ(authorised(c.cookie, c.auth, t), c.ok) << c.cookie << c.auth;
  EXPECT_EQ(sessionCookie(t), "talvoro_session=abc123; HttpOnly; SameSite=Strict; Path=/");
}

TEST(Access, OriginMustBeThePagesOwn) {
  EXPECT_TRUE(originAllowed(std::nullopt, "127.0.0.1:9"));
  EXPECT_TRUE(originAllowed("http://127.0.0.1:9", "127.0.0.1:9"));
  EXPECT_TRUE(originAllowed("http://localhost:9", "localhost:9"));
  EXPECT_FALSE(originAllowed("http://localhost:9", "127.0.0.1:9"));
  EXPECT_FALSE(originAllowed("https://evil.example", "127.0.0.1:9"));
  EXPECT_FALSE(originAllowed("null", "127.0.0.1:9"));
}

TEST(Access, ConstantTimeEqual) {
  EXPECT_TRUE(constantTimeEqual("abc", "abc"));
  EXPECT_FALSE(constantTimeEqual("abc", "abd"));
  // Texts of different lengths are unequal before any byte is compared.
  EXPECT_FALSE(constantTimeEqual("abc", "ab"));
}

}  // namespace
}  // namespace tv::bridge
