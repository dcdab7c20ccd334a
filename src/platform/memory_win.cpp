#include "platform/memory.hpp"

namespace tv::platform {

// The Windows heap decommits large free blocks on its own.
void returnFreeMemory() {}
void returnLargeBlocksAtOnce() {}

}  // namespace tv::platform
