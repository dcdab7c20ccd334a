#pragma once
// Standard Base64 with padding.
#include <optional>
#include <string>
#include <string_view>

namespace tv::db {

std::string base64Encode(std::string_view bytes);
// Empty when the text is not valid padded Base64.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace tv::db
