/*
 * Fills a string of the requested length with bytes from the system-preferred BCryptGenRandom
 * source in one call.
 */
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include "platform/random.hpp"

namespace tv::platform {

Result<std::string> randomBytes(std::size_t count) {
  std::string out(count, '\0');
  const NTSTATUS status =
      ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data()), static_cast<ULONG>(count),
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  // Negative NTSTATUS values are errors.
  if (status < 0) return fail("the system's random source failed");
  return out;
}

}  // namespace tv::platform
