/*
 * Turns the given arguments, options and at most one folder, into a CommandLine, failing with a
 * message at the first argument it rejects.
 */
#include "app/command_line.hpp"

#include <charconv>

#include "base/text.hpp"

namespace tv::app {

Result<CommandLine> parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--serve") {
      cl.serve = true;
    } else if (a == "--browser") {
      cl.browser = true;
    } else if (a == "--port" || a.starts_with("--port=")) {
      std::string value;
      if (a == "--port") {
        if (i + 1 >= args.size()) return fail("--port needs a number");
        value = args[++i];
      } else {
        value = a.substr(7);
      }
      unsigned n = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // from_chars must use the whole text: "12x" stops at 'x' and is refused, "-1" and "" do not
      // parse, and "70000" exceeds 65535.
      if (ec != std::errc{} || end != value.data() + value.size() || n > 65535)
        return fail("invalid port " + quote(value));
      cl.port = static_cast<std::uint16_t>(n);
    } else if (a.starts_with("--")) {
      return fail("unknown option " + quote(a));
    } else if (cl.folder.empty()) {
      cl.folder = a;
    } else {
      return fail("only one folder can be given");
    }
  }
  // Checked after the loop, so the two options clash in either order.
  if (cl.serve && cl.browser) return fail("--serve and --browser exclude each other");
  return cl;
}

}  // namespace tv::app
