// `git status --porcelain=v2 -z` output as a broken or hostile git might print it.
#include <cstdint>
#include <string_view>

#include "git/git.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view out(reinterpret_cast<const char*>(data), size);
  (void)tv::git::parseStatus(out, "/repo", tv::platform::HostOs::posix);
  (void)tv::git::parseStatus(out, "C:\\repo", tv::platform::HostOs::windows);
  return 0;
}
