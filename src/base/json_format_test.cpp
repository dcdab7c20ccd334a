/*
 * Checks the text formatIndented writes: how nested arrays and objects are laid out, how strings
 * are escaped, including replacing malformed UTF-8 bytes, and when numbers use plain notation
 * versus exponent form.
 */
#include "base/json_format.hpp"

#include <gtest/gtest.h>

#include "base/json.hpp"

namespace tv::json {
namespace {

TEST(JsonFormat, IndentsTwoSpacesInTheValuesOwnOrder) {
  auto v = parse(R"({"z":1,"a":[true,null,{}],"m":{"k":[]},"s":"x"})");
  ASSERT_TRUE(v);
  EXPECT_EQ(formatIndented(*v), R"({
  "z": 1,
  "a": [
    true,
    null,
    {}
  ],
  "m": {
    "k": []
  },
  "s": "x"
})");
  // An empty container prints as a bracket pair on one line, just as the nested {} and [] above
  // do.
  EXPECT_EQ(formatIndented(bj::value(bj::array{})), "[]");
}

TEST(JsonFormat, EscapesStrings) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"plain ñ €", R"("plain ñ €")"},
      {"<a href=\"x\">&</a>", R"("\u003ca href=\"x\"\u003e\u0026\u003c/a\u003e")"},
      {"tab\there\nline\r\\ \b\f\x01\x1f\x7f", R"("tab\there\nline\r\\ \b\f\u0001\u001f)"
                                               "\x7f\""},
      {"sep\u2028\u2029.", R"("sep\u2028\u2029.")"},
      // Each byte that does not belong to a well-formed sequence becomes one U+FFFD.
      {"a\xff"
       "b",
       R"("a\ufffdb")"},
      {"\xc3", R"("\ufffd")"},
      {"\xe2\x82", R"("\ufffd\ufffd")"},
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // a surrogate
      {"\xc0\xaf", R"("\ufffd\ufffd")"},            // overlong '/'
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
  };
  // Each case streams its input into the failure message, so a failing case names itself.
  for (const auto& c : cases)
    EXPECT_EQ(formatIndented(bj::value(c.in)), c.want) << c.in;
}

// Integers print in full whatever their size. 1e20 still prints in plain notation, while 1e21, the
// upper bound, switches to exponent form. 0.000001, the lower bound, stays plain, while 1e-7 does
// not.
TEST(JsonFormat, Numbers) {
  struct Case {
    bj::value in;
    const char* want;
  } cases[] = {
      {bj::value(5000000), "5000000"}, {bj::value(-3), "-3"},
      {bj::value(1.5), "1.5"},         {bj::value(1e20), "100000000000000000000"},
      {bj::value(1e21), "1e+21"},      {bj::value(0.000001), "0.000001"},
      {bj::value(1e-7), "1e-7"},       {bj::value(1.25e-10), "1.25e-10"},
      {bj::value(0.0), "0"},           {bj::value(18446744073709551615ull), "18446744073709551615"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatIndented(c.in), c.want);
}

}  // namespace
}  // namespace tv::json
