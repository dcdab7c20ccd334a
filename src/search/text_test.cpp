/*
 * Tests UTF-16 counting, preview cutting and readText's size and binary checks. readText is called
 * on files put in a TempFolder at the edges of kMaxFileBytes and kBinaryProbe.
 */
#include "search/text.hpp"

#include <gtest/gtest.h>

#include "testing/temp_folder.hpp"

namespace tv::search {
namespace {

TEST(Text, Utf16Length) {
  EXPECT_EQ(utf16Length("abc"), 3u);
  EXPECT_EQ(utf16Length("\xC3\xA9"), 1u);          // é
  EXPECT_EQ(utf16Length("\xE2\x82\xAC"), 1u);      // €
  EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80"), 2u);  // an emoji
  EXPECT_EQ(utf16Length("\xFF\xC3"), 2u);          // invalid bytes count one each
}

TEST(Text, Previews) {
  auto p = makePreview("\tfoo = bar", 7);
  EXPECT_EQ(p.text, "foo = bar");
  EXPECT_EQ(p.col, 6u);

  std::string longLine(100, 'x');
  longLine += "needle" + std::string(300, 'y');
  // The match is more than 40 bytes past the line start, so the preview begins 40 bytes before it
  // and stops at 200 bytes.
  p = makePreview(longLine, 100);
  EXPECT_EQ(p.text.size(), 200u);
  EXPECT_TRUE(p.text.starts_with(std::string(40, 'x') + "needle"));
  EXPECT_EQ(p.col, 40u);

  // The start moves forward out of a multi-byte character; the end extends to finish one.
  std::string accents;
  for (int i = 0; i < 30; ++i)
    accents += "\xC3\xA9";  // 60 bytes
  // Byte 20 starts an "é", so the start stays there, and the 20 characters before the match give
  // col 20.
  p = makePreview(accents + "m", 60);
  EXPECT_EQ(p.text, accents.substr(20) + "m");
  EXPECT_EQ(p.col, 20u);
  p = makePreview(std::string(199, 'a') + "\xC3\xA9z", 0);
  EXPECT_EQ(p.text, std::string(199, 'a') + "\xC3\xA9");
}

TEST(Text, ReadTextRefusesLargeAndBinaryFiles) {
  test::TempFolder t("search");
  // Exactly kMaxFileBytes is accepted; one byte more is refused.
  EXPECT_TRUE(readText(t.put("ok", std::string(kMaxFileBytes, 'a'))));
  EXPECT_FALSE(readText(t.put("big", std::string(kMaxFileBytes + 1, 'a'))));
  // A NUL at byte 7999 falls inside the 8000-byte probe. A NUL at byte 8000 falls outside it and
  // is not seen.
  EXPECT_FALSE(readText(t.put("bin", std::string(7999, 'a') + '\0')));
  EXPECT_TRUE(readText(t.put("late", std::string(8000, 'a') + '\0')));
  EXPECT_FALSE(readText(t.path().string() + "/missing"));
}

}  // namespace
}  // namespace tv::search
