/*
 * Tests encoding against fixed outputs and round trips, decoding along with the inputs it refuses,
 * and query splitting and lookup.
 */
#include "base/url.hpp"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Url, PercentEncoding) {
  struct Case {
    std::string_view in, keep, path, query;
  };
  for (const Case& c : {
           // Each row holds the input, the keep set, the path form and the query form. Unreserved
           // bytes pass through both forms unchanged.
           Case{"aZ09-._~", "", "aZ09-._~", "aZ09-._~"},
           Case{"a b+c&d=e/f", "", "a%20b%2Bc%26d%3De%2Ff", "a+b%2Bc%26d%3De%2Ff"},
           Case{"/home/ana/caf\xC3\xA9 #1", "/", "/home/ana/caf%C3%A9%20%231",
                "%2Fhome%2Fana%2Fcaf%C3%A9+%231"},
           Case{std::string_view("\x00%", 2), "", "%00%25", "%00%25"},
       }) {
    EXPECT_EQ(percentEncode(c.in, c.keep), c.path) << c.in;
    EXPECT_EQ(queryEncode(c.in), c.query) << c.in;
    // Whatever is encoded decodes to itself.
    EXPECT_EQ(percentDecode(c.path).value_or("?"), c.in);
    EXPECT_EQ(queryDecode(c.query).value_or("?"), c.in);
  }
}

TEST(Url, PercentDecoding) {
  struct Case {
    std::string_view in;
    std::optional<std::string> path, query;  // nullopt: refused
  };
  for (const Case& c : {
           // Hex digits decode in either case. "+" becomes a blank only in the query form.
           Case{"a%2fb%2F", "a/b/", "a/b/"},
           Case{"a+b", "a+b", "a b"},
           Case{"%00", std::string(1, '\0'), std::string(1, '\0')},
           Case{"100%", {}, {}},
           Case{"%4", {}, {}},
           Case{"%zz", {}, {}},
           Case{"%+1", {}, {}},
           Case{"", "", ""},
       }) {
    const auto path = percentDecode(c.in), query = queryDecode(c.in);
    EXPECT_EQ(path ? std::optional(*path) : std::nullopt, c.path) << c.in;
    EXPECT_EQ(query ? std::optional(*query) : std::nullopt, c.query) << c.in;
  }
  // Decoding stops at the first bad escape, and the message quotes that escape's bytes.
  EXPECT_EQ(queryDecode("a=%zz&b").error().text, "invalid URL escape \"%zz\"");
}

TEST(Url, QueryParameters) {
  struct Case {
    std::string_view query, name;
    std::optional<std::string_view> want;
  };
  for (const Case& c : {
           // Values come back still encoded. Lookup takes the first match and compares whole keys,
           // so "tokens" and "xtoken" do not match "token".
           Case{"a=1&token=x%20y", "token", "x%20y"},  // left encoded
           Case{"token=1&token=2", "token", "1"},
           Case{"&&flag&b=", "flag", ""},
           Case{"a=1&token", "token", ""},
           Case{"&&flag&b=", "b", ""},
           Case{"tokens=1&xtoken=2", "token", std::nullopt},
           Case{"a=b=c", "a", "b=c"},
           Case{"", "a", std::nullopt},
       }) {
    EXPECT_EQ(queryParam(c.query, c.name), c.want) << c.query;
  }
  // The empty piece between the two "&" is dropped, leaving three pairs. "y" has an empty value
  // and "=z" has an empty key.
  const auto pairs = queryPairs("x=1&&y&=z");
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[1].key, "y");
  EXPECT_EQ(pairs[2].key, "");
  EXPECT_EQ(pairs[2].value, "z");
}

}  // namespace
}  // namespace tv
