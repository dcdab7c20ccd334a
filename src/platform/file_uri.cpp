#include "base/url.hpp"
#include "platform/reveal.hpp"

namespace tv::platform {

std::string fileUri(const std::string& absolutePath) {
  return "file://" + percentEncode(absolutePath, "/");
}

}  // namespace tv::platform
