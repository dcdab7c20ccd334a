/*
 * Derives the build's version from the embedded project record, falling back to kDevVersion when
 * the record is not JSON, lacks a string info.productVersion, or that string is not a full
 * semantic version. processVersion computes it once, on first call, and keeps it for the process.
 */
#include "app/version.hpp"

#include <re2/re2.h>
#include <boost/json.hpp>

namespace tv::app {

// Generated from project.json at configure time.
std::string_view embeddedProjectRecord();

std::string versionFromRecord(std::string_view recordJson) {
  // Anchored at both ends, so a leading "v" or trailing text fails.
  static const RE2 kSemVer(
      R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?(?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$)");
  boost::system::error_code ec;
  const boost::json::value v = boost::json::parse(recordJson, ec);
  if (ec || !v.is_object()) return std::string(kDevVersion);
  const auto* info = v.get_object().if_contains("info");
  if (!info || !info->is_object()) return std::string(kDevVersion);
  const auto* pv = info->get_object().if_contains("productVersion");
  if (!pv || !pv->is_string()) return std::string(kDevVersion);
  const std::string version(pv->get_string());
  if (!RE2::FullMatch(version, kSemVer)) return std::string(kDevVersion);
  return version;
}

const std::string& processVersion() {
  static const std::string kVersion = versionFromRecord(embeddedProjectRecord());
  return kVersion;
}

}  // namespace tv::app
