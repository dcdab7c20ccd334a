/*
 * Tests sealing against a temporary key folder per test: the first protectSecret creates the key
 * file, and revealSecret succeeds only with the same folder's key and unaltered bytes.
 */
#include "platform/secret.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "testing/temp_folder.hpp"

namespace tv::platform {
namespace {

namespace fs = std::filesystem;

class Secret : public ::testing::Test {
 protected:
  test::TempFolder folder_{"secret"};
  fs::path dir_ = folder_.path();
};

TEST_F(Secret, RoundTripCreatesOwnerOnlyKeyOnFirstUse) {
  const fs::path keyDir = dir_ / "config";
  auto sealed = protectSecret(keyDir, "pa$$ wörd");
  ASSERT_TRUE(sealed) << sealed.error().text;
  EXPECT_EQ(sealed->find("pa$$"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat((keyDir / kSecretKeyFile).c_str(), &st), 0);
  // The key file must be owner-only and exactly one key long: mode 0600 and 32 bytes.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);

  auto again = protectSecret(keyDir, "pa$$ wörd");
  ASSERT_TRUE(again);
  EXPECT_NE(*again, *sealed) << "each sealing uses a fresh nonce";
  for (const auto& s : {*sealed, *again}) {
    auto clear = revealSecret(keyDir, s);
    ASSERT_TRUE(clear) << clear.error().text;
    EXPECT_EQ(*clear, "pa$$ wörd");
  }
}

TEST_F(Secret, AnotherKeyOrDamagedBytesCannotReveal) {
  auto sealed = protectSecret(dir_ / "a", "secret");
  ASSERT_TRUE(sealed);
  ASSERT_TRUE(protectSecret(dir_ / "b", "x"));
  EXPECT_FALSE(revealSecret(dir_ / "b", *sealed)) << "another user's key";
  // A folder with no key file fails rather than creating one, since revealSecret only reads.
  EXPECT_FALSE(revealSecret(dir_ / "missing", *sealed)) << "no key at all";
  std::string damaged = *sealed;
  // Flipping one bit of the last ciphertext byte must fail the MAC check.
  damaged.back() ^= 1;
  EXPECT_FALSE(revealSecret(dir_ / "a", damaged));
  EXPECT_FALSE(revealSecret(dir_ / "a", "short"));
}

}  // namespace
}  // namespace tv::platform
