#pragma once
// Windows path rules as pure text functions, so they hold (and are tested) on every host:
// both slashes separate, a volume is a drive ("C:") or a share ("\\host\share"), and cleaning
// resolves "." and ".." lexically without ever climbing above the volume's root.
#include <initializer_list>
#include <string>
#include <string_view>

namespace tv::winpath {

bool isSeparator(char c);

// The leading volume: "C:", "\\host\share", "\\?\C:", "\\.\UNC\host\share"; empty when none.
// Returned as written (slashes not converted).
std::string_view volumeName(std::string_view path);

// A drive with a root ("C:\x") or any share or device path; "\x" and "C:x" are not absolute.
bool isAbs(std::string_view path);

// The shortest equivalent path: backslashes only, repeated separators collapsed, "." elements
// dropped, "name\.." pairs removed, ".." at a root dropped. "" becomes ".", "C:" becomes "C:.",
// and a share root such as \\wsl.localhost\Ubuntu stays as it is.
std::string clean(std::string_view path);

// The non-empty elements joined with backslashes, then cleaned. An element after "C:" is not
// separated from it ("C:" + "x" is "C:x"), and leading separators of later elements never
// turn the result into a share path.
std::string join(std::initializer_list<std::string_view> elements);

// Every slash turned into a backslash, and the other way round.
std::string fromSlash(std::string_view path);
std::string toSlash(std::string_view path);

}  // namespace tv::winpath
