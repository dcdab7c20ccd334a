/*
 * Table tests for the ASCII helpers, covering empty input, bytes beyond ASCII that must not be
 * folded or trimmed, custom trim sets, characters next to the digit and letter ranges, and hex
 * encoding with embedded zero bytes.
 */
#include "base/ascii.hpp"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Ascii, Trim) {
  struct Case {
    std::string_view in, chars, want;
  };
  for (const Case& c : {
           // The vertical tab and form feed confirm that kAsciiSpace covers all six blanks.
           Case{" \t\r\n\v\fx y\f\v\n\r\t ", kAsciiSpace, "x y"}, Case{"   ", kAsciiSpace, ""},
           Case{"", kAsciiSpace, ""},
           Case{"\xC2\xA0x", kAsciiSpace, "\xC2\xA0x"},  // no-break space is no ASCII blank
           Case{" \tv=1\r\n", " \t", "v=1\r\n"},         // header blanks only
       }) {
    EXPECT_EQ(trim(c.in, c.chars), c.want) << c.in;
  }
}

TEST(Ascii, CaseFolding) {
  struct Case {
    std::string_view a, b;
    bool equal, prefix;
  };
  for (const Case& c : {
           Case{"Content-Length", "content-length", true, true},
           Case{"HTTPS://x", "https://", false, true},
           Case{"http", "https://", false, false},
           Case{"\xC3\x89", "\xC3\xA9", false, false},  // É and é: bytes beyond ASCII stay
           Case{"[", "{", false, false},                // 0x5B and 0x7B differ by the case bit
           Case{"", "", true, true},
       }) {
    // Each pair is checked both for full equality and as a prefix.
    EXPECT_EQ(equalFold(c.a, c.b), c.equal) << c.a << " " << c.b;
    EXPECT_EQ(startsWithFold(c.a, c.b), c.prefix) << c.a << " " << c.b;
  }
  EXPECT_EQ(lowerAscii("Go.MOD \xC3\x89@[Z]"), "go.mod \xC3\x89@[z]");
  EXPECT_EQ(upperAscii("select \xC3\xA9`{a}"), "SELECT \xC3\xA9`{A}");
}

TEST(Ascii, HexDigits) {
  struct Case {
    char c;
    int want;
  };
  for (const Case& c :
       {Case{'0', 0}, Case{'9', 9}, Case{'a', 10}, Case{'F', 15}, Case{'g', -1}, Case{'G', -1},
        Case{'/', -1}, Case{':', -1}, Case{'@', -1}, Case{'`', -1}, Case{'\xAF', -1}}) {
    EXPECT_EQ(hexValue(c.c), c.want) << c.c;
  }
  // The explicit length 4 keeps the leading zero byte, where a plain C string would end.
  EXPECT_EQ(hexEncode(std::string_view("\x00\x7F\xAB\xFF", 4)), "007fabff");
  EXPECT_EQ(hexEncode("\x0A\xCD", true), "0ACD");
  EXPECT_EQ(hexEncode(""), "");
}

}  // namespace
}  // namespace tv
