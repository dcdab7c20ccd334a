#pragma once
// Protection of small secrets (stored database passwords) for the current user. On Windows the
// system's data protection for the user does it; elsewhere a per-user random key, kept in a file
// readable by its owner only inside `keyDir`, seals the secret. A secret protected by another user
// or on another machine cannot be revealed.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace tv::platform {

// Name of the key file inside the key folder (not used on Windows).
inline constexpr std::string_view kSecretKeyFile = "secret.key";

// Seals `clear`; the result is opaque bytes. Creates the key on first use.
Result<std::string> protectSecret(const std::filesystem::path& keyDir, std::string_view clear);
// Opens bytes made by protectSecret with the same key.
Result<std::string> revealSecret(const std::filesystem::path& keyDir, std::string_view sealed);

}  // namespace tv::platform
