/*
 * Copies argv after the program name; an argc of 0 or 1 gives none.
 */
#include "platform/arguments.hpp"

namespace tv::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

}  // namespace tv::platform
