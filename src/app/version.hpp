#pragma once
#include <string>
#include <string_view>

namespace tv::app {

inline constexpr std::string_view kDevVersion = "0.0.0-dev";

// The version named by a project record ({"info": {"productVersion": "1.5.1"}}): the
// productVersion when it is a semantic version, else kDevVersion.
std::string versionFromRecord(std::string_view recordJson);

// The version of this build, read once from the embedded project record.
const std::string& processVersion();

}  // namespace tv::app
