#pragma once
// How many files and sockets the process may hold open at once.
#include <cstdint>

#include "base/error.hpp"

namespace tv::platform {

// Raises the soft limit on open descriptors to the hard one, so that the connections, files
// and pipes of a busy session do not run out at the customary soft limit of 1,024. Returns
// the limit now in force. Windows has no such per-process limit; there it does nothing.
Result<std::uint64_t> raiseOpenFileLimit();

}  // namespace tv::platform
