/*
 * Checks the formatting rules of cell.cpp on fixed values. It covers where float notation switches
 * and how float and double widths differ, when a time drops to a bare date, when bytes become text
 * or bounded hex, and where long text is cut and counted.
 */
#include "db/cell.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tv::db {
namespace {

TEST(Cell, FloatsInShortestFormWithExponentOnlyAtTheExtremes) {
  struct Case {
    int bits;
    double value;
    const char* want;
  } cases[] = {
      {64, 1e21, "1e+21"},
      {64, 1e-7, "1e-07"},
      {64, 123.5, "123.5"},
      {64, 0, "0"},
      {64, 1e20, "100000000000000000000"},
      {64, 0.000001, "0.000001"},
      {64, -2.5e-9, "-2.5e-09"},
      {32, static_cast<float>(0.1), "0.1"},
      {64, static_cast<float>(0.1), "0.10000000149011612"},
      {64, std::numeric_limits<double>::infinity(), "+Inf"},
      {64, -std::numeric_limits<double>::infinity(), "-Inf"},
      {64, std::nan(""), "NaN"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatFloat(c.bits, c.value), c.want) << c.value;
  // As servers send them in text: only a whole number counts.
  EXPECT_EQ(formatFloatText(32, "0.1"), "0.1");
  EXPECT_EQ(formatFloatText(64, "-2.5e-9"), "-2.5e-09");
  // Each text fails differently: empty input, trailing letters, a leading space, and "0x10", where
  // parsing stops after the 0.
  for (const char* text : {"", "1.5x", " 1", "0x10"})
    EXPECT_EQ(formatFloatText(64, text), std::nullopt) << text;
}

TEST(Cell, TimesShowDateAloneOnlyAtUtcMidnight) {
  EXPECT_EQ(formatTime({2024, 3, 9}), "2024-03-09");
  // A nonzero offset keeps 00:00:00 visible, unlike the UTC midnight above.
  EXPECT_EQ(formatTime({2024, 3, 9, 0, 0, 0, 0, 7200}), "2024-03-09 00:00:00 +02:00");
  EXPECT_EQ(formatTime({2024, 3, 9, 13, 4, 1, 500000000, 7200}), "2024-03-09 13:04:01.5 +02:00");
  EXPECT_EQ(formatTime({2024, 3, 9, 13, 4, 1, 123456789}), "2024-03-09 13:04:01.123456789");
  EXPECT_EQ(formatTime({2024, 3, 9, 13, 4, 1, 0, -(3 * 3600 + 1800)}),
            "2024-03-09 13:04:01 -03:30");

  // A bare "+02" offset is parsed and written back as "+02:00".
  auto t = parseIsoTime("2024-05-06 07:08:01.5+02");
  ASSERT_TRUE(t);
  EXPECT_EQ(formatTime(*t), "2024-05-06 07:08:01.5 +02:00");
  EXPECT_FALSE(parseIsoTime("infinity"));
  // A zone name is neither an offset nor 'Z', so parsing fails.
  EXPECT_FALSE(parseIsoTime("2024-05-06 07:08:01 BC"));
}

TEST(Cell, BytesAreTextWhenValidUtf8ElseBoundedHex) {
  const unsigned char uuid[16] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0,
                                  0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
  EXPECT_EQ(cellUuid(uuid), "12345678-9abc-def0-0123-456789abcdef");
  EXPECT_EQ(cellBytes("héllo"), "héllo");
  // NUL is valid UTF-8 but 0xFF is not, so the whole value turns to hex.
  EXPECT_EQ(cellBytes(std::string("\x00\xff\x10", 3)), "0x00FF10");
  EXPECT_EQ(cellBytes("\xc0\x80"), "0xC080") << "overlong encodings are not text";

  std::string big(40000, '\xfe');
  const std::string cell = cellBytes(big);
  EXPECT_TRUE(cell.starts_with("0xfefe"));
  EXPECT_TRUE(cell.ends_with("fe… (40000 bytes)"));
  // That is 2 characters for "0x", plus 512 hex digits for the first 256 bytes, plus the suffix.
  EXPECT_EQ(cell.size(), 2 + 512 + std::string("… (40000 bytes)").size());

  // Close to the limit the short hexadecimal form is itself cut.
  EXPECT_TRUE(cellBytes(std::string(32768, '\xfe')).ends_with("… (65538 caracteres)"));
}

TEST(Cell, LongTextIsCutAtACharacterBoundaryWithTheFullCount) {
  std::string text = std::string(65535, 'a') + "ñ" + "bc";  // ñ straddles byte 65536
  const std::string cell = cellText(text);
  EXPECT_EQ(cell, std::string(65535, 'a') + "… (65538 caracteres)");
  // Exactly kCellCap bytes are left whole.
  EXPECT_EQ(cellText(std::string(65536, 'x')), std::string(65536, 'x'));
}

}  // namespace
}  // namespace tv::db
