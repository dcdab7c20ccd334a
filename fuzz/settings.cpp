// settings.json as a user might leave it: decoding fails cleanly or gives settings that the
// defaults can complete.
#include <cstdint>
#include <string_view>

#include "base/json.hpp"
#include "config/settings.hpp"
#include "config/store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = tv::json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  tv::config::Settings settings = tv::config::Defaults();
  if (tv::json::decodeInto(settings, *value)) tv::config::mergeLanguageDefaults(settings);
  (void)tv::json::encode(settings);
  return 0;
}
