#pragma once
// Windows passes a child one command line, not an argument vector; the child's C runtime
// splits it again. These functions write arguments so that split gives them back unchanged.
// Pure text functions: they are used and tested on every platform.
#include <string>
#include <string_view>
#include <vector>

namespace tv::platform {

// One argument: "" for an empty one; double quotes around one holding a blank or a tab; a
// backslash before each inner double quote; backslashes doubled only where they precede a
// double quote or the closing quote. Anything else is written unchanged.
std::string quoteWindowsArg(std::string_view arg);

// The arguments, each quoted as above, joined with blanks.
std::string windowsCommandLine(const std::vector<std::string>& args);

}  // namespace tv::platform
