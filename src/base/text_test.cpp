#include "base/text.hpp"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Text, ValidUtf8ReplacesOnlyMalformedBytes) {
  struct Case {
    std::string in, want;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  for (const Case& c : {
           Case{"plain ascii", "plain ascii"},
           Case{"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
           Case{"a\xFFz", "a" + fffd + "z"}, Case{"\xC3", fffd},  // cut short at the end
           Case{"\xE2\x82z", fffd + fffd + "z"},                  // cut short in the middle
           Case{"\xC0\xAF", fffd + fffd},                         // overlong
           Case{"\xED\xA0\x80", fffd + fffd + fffd},              // surrogate
       }) {
    EXPECT_EQ(validUtf8(c.in), c.want) << c.in;
    EXPECT_EQ(isValidUtf8(c.in), c.in == c.want) << c.in;
    // The same text inside a long ASCII run, where whole words are checked at once.
    const std::string padded = std::string(13, 'x') + c.in + std::string(9, 'y');
    EXPECT_EQ(isValidUtf8(padded), c.in == c.want) << c.in;
  }
}

}  // namespace
}  // namespace tv
