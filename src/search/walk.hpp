#pragma once
// The folder walk that lists a search's candidate files (and the quick-open file list).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"

namespace tv::search {

// Folder names the walk never enters unless an include pattern mentions them.
bool skippedByDefault(std::string_view name);

// Regular files under `root` in lexical order of names, with their full paths. Folders that
// cannot be read are passed over. A positive `limit` stops the walk once reached (no error);
// an ended context stops it with the context's reason.
Result<std::vector<std::string>> files(const Context& ctx, const std::string& root,
                                       std::string_view include, std::string_view exclude,
                                       std::size_t limit = 0);

// The same walk, handing each file's full path to `onFile` as soon as it is found, so a
// search can start on the first files while the walk goes on.
Status forEachFile(const Context& ctx, const std::string& root, std::string_view include,
                   std::string_view exclude, std::size_t limit,
                   const std::function<void(std::string)>& onFile);

}  // namespace tv::search
