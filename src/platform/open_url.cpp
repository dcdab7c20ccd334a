/*
 * Decides which addresses openExternal may pass on: http, https and mailto, in any letter case.
 */
#include "platform/open_url.hpp"
#include "base/ascii.hpp"

namespace tv::platform {

bool isExternalUrl(std::string_view url) {
  return startsWithFold(url, "http://") || startsWithFold(url, "https://") ||
         startsWithFold(url, "mailto:");
}

}  // namespace tv::platform
