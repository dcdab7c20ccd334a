#include "term/utf8_tail.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tv::term {
namespace {

TEST(CompletePrefix, HoldsBackOnlyAnUnfinishedCharacter) {
  struct Case {
    std::string bytes;
    std::size_t want;
  };
  for (const Case& c : {
           Case{"", 0}, Case{"abc", 3}, Case{"a\xC3", 1},  // first byte of é
           Case{"a\xC3\xA9", 3},                           // é complete
           Case{"x\xE2\x82", 1},                           // two bytes of €
           Case{"x\xE2\x82\xAC", 4},                       // € complete
           Case{"x\xE0\x80", 3},             // 0x80 may not follow 0xE0: sent as it is
           Case{"x\xED\xA0", 3},             // would be a surrogate
           Case{"x\xF0\x9F\x98", 1},         // three bytes of an emoji
           Case{"x\xF0\x9F\x98\x80", 5},     // the emoji complete
           Case{"x\xF0\x9F\x41", 4},         // third byte is no continuation
           Case{"x\xF4\x90", 3},             // past U+10FFFF
           Case{"\x80\x80\x80\x80\x80", 5},  // nothing but continuation bytes
           Case{"x\xFF", 2},                 // a byte that never leads
       }) {
    EXPECT_EQ(completePrefix(c.bytes), c.want) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf16Units, CountsAsThePageDoes) {
  struct Case {
    std::string text;
    std::int64_t want;
  };
  const std::string ascii(21, 'a');  // past two whole words of eight
  for (const Case& c : {
           Case{"", 0}, Case{"abc", 3}, Case{ascii, 21}, Case{"\xC3\xA9", 1},  // é
           Case{"\xE2\x82\xAC", 1},                                            // €
           Case{"\xF0\x9F\x98\x80", 2},                      // an emoji: a surrogate pair
           Case{"abcdefg\xC3\xA9xyz", 11},                   // é across the end of a word
           Case{ascii + "\xF0\x9F\x98\x80" + ascii, 44},     // in a word after ASCII ones
           Case{"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 3},  // no ASCII at all
       }) {
    EXPECT_EQ(utf16Units(c.text), c.want) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace tv::term
