#pragma once
// The declaration index: the types declared in the Java and PHP sources of the open projects
// with their fully qualified names, so the editor can offer the import a simple name needs.
// Declarations are found with regular expressions over each file's text, not by parsing.
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "base/json.hpp"

namespace tv::imports {

struct Decl {
  std::string lang;  // "java" or "php"
  std::string fqn;   // com.acme.Strings, App\Models\User, or the bare name
  std::string name;
  std::string kind;  // Java as written (class, @interface, ...); PHP in lower case
  std::string path;  // as the file was listed

  bool operator==(const Decl&) const = default;

  static constexpr auto jsonFields() {
    using json::field;
    return std::tuple{field("lang", &Decl::lang), field("fqn", &Decl::fqn),
                      field("name", &Decl::name), field("kind", &Decl::kind),
                      field("path", &Decl::path)};
  }
};

// Files larger than this are never read.
inline constexpr std::size_t kMaxFileSize = 2 * 1024 * 1024;

// The top-level declarations of one file; the language comes from the path's extension.
std::vector<Decl> FileDecls(std::string_view path, std::string_view text);

// Reads a regular file within the size limit and returns its declarations; any problem gives
// none.
std::vector<Decl> ReadFileDecls(const std::string& path);

// The declarations of the .java and .php files under each root (and the .php files of a
// root's vendor folder), read by one worker per processor. The list is in completion order.
// When `ctx` ends, the declarations found so far come back with its reason.
struct ScanResult {
  std::vector<Decl> decls;
  Status status;
};
ScanResult Scan(const Context& ctx, const std::vector<std::string>& roots, std::string_view exclude,
                std::size_t limit);

}  // namespace tv::imports
