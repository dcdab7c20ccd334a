/*
 * Serialises a JSON value to the indented stored text plus a final line feed, writes it to a
 * sibling file named path plus ".tmp", then renames that file over the target, returning the
 * status of the first step that fails.
 */
#include "config/write_json.hpp"

#include <system_error>

#include "base/json_format.hpp"
#include "platform/files.hpp"

namespace tv::config {

namespace {

// Copies the path's UTF-8 bytes into a std::string so error messages can join it, whatever
// character type u8string returns.
std::string utf8(const std::filesystem::path& p) {
  const auto s = p.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace

Status writeJSONValue(const std::filesystem::path& path, const boost::json::value& value) {
  std::string text = json::formatIndented(value);
  text.push_back('\n');
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  TV_TRY(platform::writeFile(tmp, text, 0644));
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) return fail("rename " + utf8(tmp) + " " + utf8(path) + ": " + ec.message());
  return {};
}

}  // namespace tv::config
