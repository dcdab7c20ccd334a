#include "shell/preferred_port.hpp"

namespace tv::shell {

std::uint16_t preferredPort(std::string_view user) {
  // Below Linux's ephemeral range, so outgoing connections rarely hold it.
  constexpr std::uint32_t kFirst = 20000, kCount = 10000;
  std::uint32_t h = 2166136261u;  // FNV-1a: stable across builds and machines
  for (const unsigned char c : user)
    h = (h ^ c) * 16777619u;
  return static_cast<std::uint16_t>(kFirst + h % kCount);
}

}  // namespace tv::shell
