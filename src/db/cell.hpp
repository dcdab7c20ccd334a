#pragma once
// Display cells: every value reaches the page as text (or null), so large integers, decimals
// and byte strings survive unchanged, and no single value can grow without bound.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tv::db {

// A point in time as a client reports it; no offset means UTC (or no zone at all).
struct TimeValue {
  int year = 1, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int nanos = 0;
  std::optional<int> offsetSeconds;
};

inline constexpr std::size_t kCellCap = 65536;

// Text as it is, capped near 64 KiB with the count of the whole text's characters.
std::string cellText(std::string text);
// Bytes: as text when valid UTF-8, else hexadecimal (bounded for long values).
std::string cellBytes(std::string_view bytes);
std::string cellUuid(const unsigned char (&bytes)[16]);
std::string formatFloat(int bits, double value);
// A number the server sent as text, as formatFloat writes it; nothing when the whole text is
// not one.
std::optional<std::string> formatFloatText(int bits, std::string_view text);
std::string formatTime(const TimeValue& t);

bool validUtf8(std::string_view s);

// Reads an ISO date, "date time[.fraction]" or with a trailing offset ("+02", "-03:30").
std::optional<TimeValue> parseIsoTime(std::string_view s);

}  // namespace tv::db
