#pragma once
// Whole-file reads and writes. Failures say what was attempted on which path and why
// ("open /x/settings.json: Permission denied"); a missing file is Errc::not_found.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace tv::platform {

Result<std::string> readFile(const std::filesystem::path& path);

// Reads the file into `out` (replacing its content) as long as it has at most `maxBytes`
// bytes; false when it is larger (`out` then holds an unspecified part of it). Made for
// reading many small files in a row: no status call, and `out` keeps its capacity.
Result<bool> readFileUpTo(const std::string& path, std::string& out, std::size_t maxBytes);

// Creates or truncates `path` and writes `data`. A new file gets the permission bits `mode`
// (less the process umask) where the file system has them.
Status writeFile(const std::filesystem::path& path, std::string_view data, unsigned mode = 0644);

}  // namespace tv::platform
