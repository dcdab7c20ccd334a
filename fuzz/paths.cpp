// Windows path cleaning and WSL translation on any text: no crash, and cleaning is stable.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/env_record.hpp"
#include "env/winpath.hpp"
#include "env/wslpath.hpp"

// Each input is read as one path and passed to every Windows and WSL path helper; a crash, or a
// cleaned path that changes when cleaned again, ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const std::string cleaned = tv::winpath::clean(path);
  // std::abort turns a clean that is not stable into a crash, so the fuzzer reports the input.
  if (tv::winpath::clean(cleaned) != cleaned) std::abort();
  (void)tv::winpath::isAbs(path);
  (void)tv::winpath::volumeName(path);
  (void)tv::winpath::toSlash(tv::winpath::fromSlash(path));
  (void)tv::env::ParseUNC(path);
  (void)tv::env::mntDrive(path);
  (void)tv::env::UNCPath("Ubuntu", path);
  // A fixed WSL environment, so translation into the distro's paths runs on the fuzzed text.
  const tv::Env wsl{"wsl", "Ubuntu"};
  (void)tv::env::ToEnvPath(wsl, path);
  (void)tv::env::effective(path, wsl);
  return 0;
}
