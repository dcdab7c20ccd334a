#include "platform/descriptors.hpp"

namespace tv::platform {

// Handles have no per-process limit of this kind; the C runtime's descriptor table is not used
// for sockets or files here.
Result<std::uint64_t> raiseOpenFileLimit() {
  return 0;
}

}  // namespace tv::platform
