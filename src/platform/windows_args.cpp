#include "platform/windows_args.hpp"

namespace tv::platform {

std::string quoteWindowsArg(std::string_view arg) {
  if (arg.empty()) return "\"\"";
  const bool blank = arg.find_first_of(" \t") != std::string_view::npos;
  const bool special = arg.find_first_of("\"\\") != std::string_view::npos;
  if (!blank && !special) return std::string(arg);

  std::string out;
  if (blank) out += '"';
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
    } else {
      // Backslashes before a double quote are doubled, and the quote itself escaped.
      if (c == '"') out.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    out += c;
  }
  if (blank) {
    out.append(backslashes, '\\');  // so the closing quote is not escaped by them
    out += '"';
  }
  return out;
}

std::string windowsCommandLine(const std::vector<std::string>& args) {
  std::string out;
  for (const auto& a : args) {
    if (!out.empty()) out += ' ';
    out += quoteWindowsArg(a);
  }
  return out;
}

}  // namespace tv::platform
