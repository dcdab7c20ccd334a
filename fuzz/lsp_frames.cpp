// A language server's output, read in uneven pieces: frames come out or an error does, and the
// reader never reads past the end or loops.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "lsp/framing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  std::size_t piece = size ? data[0] % 17 + 1 : 1;
  tv::lsp::FrameReader reader(
      [&](std::span<char> into) -> tv::Result<std::size_t> {
        const std::size_t n = std::min({into.size(), piece, size - at});
        std::memcpy(into.data(), data + at, n);
        at += n;
        piece = piece % 13 + 1;
        return n;
      },
      1 << 16);
  for (int frames = 0; frames < 10000; ++frames) {
    auto next = reader.next();
    if (!next || !*next) break;
  }
  return 0;
}
