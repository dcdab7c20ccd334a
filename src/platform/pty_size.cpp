#include <algorithm>

#include "platform/pty.hpp"

namespace tv::platform {

TerminalSize terminalSize(long long columns, long long rows) {
  // The pseudo console takes its size as a pair of signed 16-bit values.
  constexpr long long kMost = 32767;
  return {static_cast<std::uint16_t>(std::clamp(columns, 2LL, kMost)),
          static_cast<std::uint16_t>(std::clamp(rows, 1LL, kMost))};
}

}  // namespace tv::platform
