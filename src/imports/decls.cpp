/*
 * Finds top-level type declarations in Java and PHP text with RE2 patterns and builds their
 * qualified names. FileDecls picks the language from the lower-cased extension of the path. For
 * Java, every type gets the prefix of the first package statement in the file. For PHP, each type
 * gets the last namespace that begins before it. The patterns are compiled once and shared, and
 * ReadFileDecls reads a file into a per-thread buffer within the size limit before parsing it.
 */
#include <re2/re2.h>

#include "base/ascii.hpp"
#include "imports/decls.hpp"
#include "platform/files.hpp"

namespace tv::imports {
namespace {

struct Patterns {
  // (?m) lets ^ match at every line start; only the first match is used, as the file's package.
  RE2 javaPackage{R"((?m)^\s*package\s+([\w.]+)\s*;)"};
  // The type must start at column 0, so indented (nested) types are skipped. Group 1 is the kind
  // as written and group 2 is the name.
  RE2 javaType{
      R"((?m)^(?:(?:public|protected|private|abstract|final|sealed|non-sealed|static|strictfp)\s+)*(class|interface|enum|record|@interface)\s+([A-Za-z_$][\w$]*))"};
  RE2 phpNamespace{R"((?m)^\s*namespace\s+([\w\\]+)\s*[;{])"};
  // Leading spaces or tabs are allowed here, and the i flag accepts "CLASS" or "TRAIT"; the kind
  // is lower-cased when it is stored.
  RE2 phpType{
      R"((?mi)^[ \t]*(?:(?:abstract|final|readonly)\s+)*(class|interface|trait|enum)\s+([A-Za-z_]\w*))"};
};

const Patterns& patterns() {
  // Compiled on first use; C++ makes initialising a function-local static thread-safe.
  static const Patterns p;
  return p;
}

std::string extension(std::string_view path) {
  // Scanning back from the end stops at the first separator, so "/p.java/README" has no extension,
  // "K.JAVA" gives ".java" and "x.java.txt" gives ".txt".
  for (std::size_t i = path.size(); i > 0; --i) {
    const char c = path[i - 1];
    if (c == '/' || c == '\\') return {};
    if (c == '.') {
      return lowerAscii(path.substr(i - 1));
    }
  }
  return {};
}

// Calls `each(whole match, captures)` for every match of `re` in `text`, in text order.
template <class F>
void forEachMatch(const RE2& re, std::string_view text, F&& each) {
  // Three slots: the whole match and the two capture groups.
  re2::StringPiece pieces[3];
  std::string_view groups[3];
  std::size_t pos = 0;
  while (pos <= text.size() && re.Match(text, pos, text.size(), RE2::UNANCHORED, pieces, 3)) {
    for (int i = 0; i < 3; ++i)
      groups[i] = std::string_view(pieces[i].data(), pieces[i].size());
    each(groups);
    const std::size_t end =
        static_cast<std::size_t>(groups[0].data() - text.data()) + groups[0].size();
    // After an empty match, the search moves on one byte so the loop cannot repeat the same
    // position forever.
    pos = end > pos ? end : pos + 1;
  }
}

std::size_t offset(std::string_view text, std::string_view part) {
  // This is only meaningful because every part passed in is a view into text.
  return static_cast<std::size_t>(part.data() - text.data());
}

}  // namespace

std::vector<Decl> FileDecls(std::string_view path, std::string_view text) {
  const Patterns& p = patterns();
  const std::string ext = extension(path);
  std::vector<Decl> out;
  if (ext == ".java") {
    std::string prefix;
    re2::StringPiece pkg;
    if (RE2::PartialMatch(text, p.javaPackage, &pkg))
      prefix = std::string(pkg.data(), pkg.size()) + ".";
    forEachMatch(p.javaType, text, [&](const std::string_view* g) {
      out.push_back({"java", prefix + std::string(g[2]), std::string(g[2]), std::string(g[1]),
                     std::string(path)});
    });
  } else if (ext == ".php") {
    struct Namespace {
      std::size_t at;
      std::string name;
    };
    std::vector<Namespace> namespaces;
    forEachMatch(p.phpNamespace, text, [&](const std::string_view* g) {
      namespaces.push_back({offset(text, g[0]), std::string(g[1])});
    });
    // For example, with namespaces at offsets 6 and 50 and a type at 30, next stops at 1 and the
    // first namespace applies. Both lists are in text order, so next only moves forward.
    std::size_t next = 0;  // namespaces starting before the current type match
    forEachMatch(p.phpType, text, [&](const std::string_view* g) {
      const std::size_t at = offset(text, g[0]);
      while (next < namespaces.size() && namespaces[next].at < at)
        ++next;
      std::string fqn(g[2]);
      // A type with no namespace before it keeps its bare name.
      if (next > 0) fqn = namespaces[next - 1].name + "\\" + fqn;
      out.push_back(
          {"php", std::move(fqn), std::string(g[2]), lowerAscii(g[1]), std::string(path)});
    });
  }
  return out;
}

std::vector<Decl> ReadFileDecls(const std::string& path) {
  // One buffer per scanning thread keeps its capacity from file to file.
  thread_local std::string text;
  auto fits = platform::readFileUpTo(path, text, kMaxFileSize);
  // A read failure and a file over kMaxFileSize both give no declarations.
  if (!fits || !*fits) return {};
  return FileDecls(path, text);
}

}  // namespace tv::imports
