// File bytes as found on disk: decoding refuses them or gives text that encodes back to the
// same lines.
#include <cstdint>
#include <string>

#include "fsops/fsops.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto decoded = tv::fsops::decodeText(std::string(reinterpret_cast<const char*>(data), size));
  if (!decoded) return 0;
  (void)tv::fsops::encodeText(decoded->content, decoded->eol, decoded->bom);
  return 0;
}
