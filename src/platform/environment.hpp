#pragma once
// The process's environment variables as UTF-8 text on every system (on Windows the narrow C
// functions would give the ANSI code page instead).
#include <optional>
#include <string>
#include <string_view>

namespace tv::platform {

std::optional<std::string> getEnv(std::string_view name);
// Sets `name` to `value`, or removes it when there is no value.
void setEnv(std::string_view name, const std::optional<std::string>& value);

// What separates the folders of PATH: ";" on Windows, ":" elsewhere.
extern const char kPathListSeparator;

}  // namespace tv::platform
