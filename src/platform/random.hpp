#pragma once
#include <cstddef>
#include <string>

#include "base/error.hpp"

namespace tv::platform {

// Bytes from the operating system's cryptographic source.
Result<std::string> randomBytes(std::size_t count);

}  // namespace tv::platform
