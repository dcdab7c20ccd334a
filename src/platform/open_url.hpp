#pragma once
#include <string_view>

#include "base/error.hpp"

namespace tv::platform {

// Opens a web or mail address in the user's default program. Other schemes (file:, custom
// handlers) are refused: the address may come from a document, and opening it must never run
// or open local things.
Status openExternal(std::string_view url);

// True for the schemes openExternal accepts (http, https, mailto; any letter case).
bool isExternalUrl(std::string_view url);

}  // namespace tv::platform
