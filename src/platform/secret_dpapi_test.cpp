#include <gtest/gtest.h>

#include "platform/secret.hpp"

namespace tv::platform {
namespace {

// The system keeps the key: the folder argument names nothing on Windows.
TEST(WindowsSecret, SealsForTheCurrentUser) {
  auto sealed = protectSecret({}, "pa$$ w\u00f6rd");
  ASSERT_TRUE(sealed) << sealed.error().text;
  EXPECT_EQ(sealed->find("pa$$"), std::string::npos);
  auto clear = revealSecret({}, *sealed);
  ASSERT_TRUE(clear) << clear.error().text;
  EXPECT_EQ(*clear, "pa$$ w\u00f6rd");

  // (Damaged bytes are refused by Windows' own check, which wine does not make.)
  EXPECT_FALSE(revealSecret({}, "short"));
  EXPECT_FALSE(revealSecret({}, ""));
}

}  // namespace
}  // namespace tv::platform
