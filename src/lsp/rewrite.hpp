#pragma once
// Translating the file URIs inside a JSON-RPC message: every string, and every member name,
// that begins with "file:" is replaced by its translation. The message is written compactly with
// the members of every object in ascending order of their names; numbers (such as
// 12345678901234567890 or 1.50) and the other strings keep their text byte for byte.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace tv::lsp {

// A new URI for a URI, or nothing to leave it as it is.
using Translation = std::function<std::optional<std::string>(std::string_view uri)>;

// The message with its URIs translated. A message without "file:" anywhere is returned as it
// is, even when it is not JSON; otherwise it must be one JSON value.
Result<std::string> rewriteURIs(std::string_view message, const Translation& translate);

}  // namespace tv::lsp
