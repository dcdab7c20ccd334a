#pragma once
// The program's command-line arguments (without the program's own name) as UTF-8 text on every
// system: on Windows main's narrow arguments are in the ANSI code page, and a folder named in
// another script would arrive mangled.
#include <string>
#include <vector>

namespace tv::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace tv::platform
