/*
 * Checks that versionFromRecord accepts only full semantic versions, including prerelease and
 * build parts, and falls back to the development version for malformed JSON, missing or non-string
 * fields and near-misses, and that the build embeds the expected record.
 */
#include "app/version.hpp"

#include <gtest/gtest.h>

namespace tv::app {
namespace {

TEST(Version, OnlySemanticVersionsAreAccepted) {
  struct Case {
    const char* record;
    const char* version;
  } cases[] = {
      {R"({"info":{"productVersion":"1.5.1"}})", "1.5.1"},
      {R"({"info":{"productVersion":"1.5.1-rc.1+build.7"}})", "1.5.1-rc.1+build.7"},
      {R"({"info":{"productVersion":"v1.5.1"}})", "0.0.0-dev"},
      {R"({"info":{"productVersion":"1.5"}})", "0.0.0-dev"},
      {R"({"info":{"productVersion":"01.5.1"}})", "0.0.0-dev"},
      {R"({"info":{"productVersion":""}})", "0.0.0-dev"},
      {R"({"info":{}})", "0.0.0-dev"},
      {R"({"info":{"productVersion":151}})", "0.0.0-dev"},
      {"not json", "0.0.0-dev"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(versionFromRecord(c.record), c.version) << c.record;
}

// Must change whenever the project record's version does.
TEST(Version, BuildCarriesTheProjectRecordsVersion) {
  EXPECT_EQ(processVersion(), "1.5.1");
}

}  // namespace
}  // namespace tv::app
