/*
 * Walks a folder tree depth-first, sorting each folder's entries by name and handing every kept
 * regular file's full path to onFile. Folders are dropped by the default skip list (unless the
 * include mentions them) and by the exclude globs. Files are dropped by the exclude globs, then by
 * the include globs when any are given. forEachFile builds a Walk and starts it at the root; files
 * gathers the paths into a vector. The found counter in Walk carries the limit across all levels
 * of the recursion.
 */
#include "search/walk.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "platform/path_text.hpp"
#include "search/globs.hpp"

namespace tv::search {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 14> kSkipped = {
    ".git",   ".hg",   ".svn", ".idea", ".vscode", "node_modules", "vendor",
    "target", "build", "dist", "bin",   "obj",     ".gradle",      "__pycache__"};

struct Walk {
  const Context& ctx;
  Globs include;
  Globs exclude;
  std::size_t limit;
  // Held by reference, so the callback must outlive the Walk, which lives only inside forEachFile.
  const std::function<void(std::string)>& onFile;
  std::size_t found = 0;

  // False when the walk must stop (limit reached); the context is checked by the caller.
  Status dir(const fs::path& folder, const std::string& rel) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A folder that cannot be opened, including a missing root, counts as empty rather than as an
    // error.
    if (ec) return {};
    struct Item {
      std::string name;
      fs::file_type type;
    };
    std::vector<Item> items;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      // An error while listing ends the folder's listing but keeps the entries read so far.
      if (ec) break;
      // The type from the directory listing itself, with no status call per entry where the
      // file system reports types: a link counts as a link, never followed.
      std::error_code tec;
      auto type = fs::file_type::not_found;
      // Links are tested first, so a link to a folder is never entered. Entries of any other type
      // stay not_found and are ignored below.
      if (it->is_symlink(tec))
        type = fs::file_type::symlink;
      else if (!tec && it->is_directory(tec))
        type = fs::file_type::directory;
      else if (!tec && it->is_regular_file(tec))
        type = fs::file_type::regular;
      // An entry whose type cannot be read is dropped.
      if (tec) continue;
      items.push_back({platform::utf8Text(it->path().filename()), type});
    }
    // Names compare by their UTF-8 bytes, giving the lexical order across the walk.
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.name < b.name; });
    for (const auto& item : items) {
      if (ctx.done()) return ctx.check();
      // After the limit is reached, each enclosing level returns at its next entry, ending the
      // walk without an error.
      if (limit > 0 && found >= limit) return {};
      std::string childRel = rel.empty() ? item.name : rel + "/" + item.name;
      if (item.type == fs::file_type::directory) {
        // Skip names are compared with the bare folder name at any depth, so "a/build" is skipped
        // too.
        if (skippedByDefault(item.name) && !include.mentions(item.name)) continue;
        if (exclude.match(childRel)) continue;
        // Cancellation inside a subfolder returns its error through every level.
        TV_TRY(dir(folder / platform::pathFromUtf8(item.name), childRel));
      } else if (item.type == fs::file_type::regular) {
        if (exclude.match(childRel)) continue;
        if (!include.empty() && !include.match(childRel)) continue;
        ++found;
        onFile(platform::utf8Text(folder / platform::pathFromUtf8(item.name)));
      }
    }
    return {};
  }
};

}  // namespace

bool skippedByDefault(std::string_view name) {
  return std::find(kSkipped.begin(), kSkipped.end(), name) != kSkipped.end();
}

Status forEachFile(const Context& ctx, const std::string& root, std::string_view include,
                   std::string_view exclude, std::size_t limit,
                   const std::function<void(std::string)>& onFile) {
  Walk w{ctx, Globs::parse(include), Globs::parse(exclude), limit, onFile};
  // A context that has already ended fails before any folder is read.
  if (ctx.done()) return fail(ctx.check().error());
  return w.dir(platform::pathFromUtf8(root), "");
}

Result<std::vector<std::string>> files(const Context& ctx, const std::string& root,
                                       std::string_view include, std::string_view exclude,
                                       std::size_t limit) {
  std::vector<std::string> out;
  TV_TRY(forEachFile(ctx, root, include, exclude, limit,
                     [&](std::string path) { out.push_back(std::move(path)); }));
  return out;
}

}  // namespace tv::search
