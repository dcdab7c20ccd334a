#pragma once
// Which operating system this build runs on, for the few rules that differ by host but are
// pure text (command lines, quoting, labels) and so are written once and tested for both.

namespace tv::platform {

enum class HostOs { windows, posix };

#ifdef _WIN32
inline constexpr HostOs kHostOs = HostOs::windows;
#else
inline constexpr HostOs kHostOs = HostOs::posix;
#endif

}  // namespace tv::platform
