#pragma once
// Replacing a file's content so that a reader (or a crash) sees either the old bytes or the
// new ones, never a mix: the data goes to a temporary file in the same folder, is flushed to
// disk, and is then renamed over the target. When it is a symbolic link, the file the link
// points to is replaced and the link stays.
//
// The file stays the same file to its user: a save fails with the system's text ("Permission
// denied") when the user may not write the file itself, whatever the folder allows. Where a
// rename would change what the file is (an owner or group the new file cannot be given, a
// second hard link, extended attributes such as an ACL), the content is written in place
// instead, after a complete copy of the old content beside it that is removed once the write
// is done.
#include <filesystem>
#include <string_view>

#include "base/error.hpp"

namespace tv::platform {

// `newMode` applies only when the target does not exist yet.
Status replaceFile(const std::filesystem::path& path, std::string_view data,
                   unsigned newMode = 0644);

// Renames without ever replacing an entry at `to`: Errc::exists when there is one.
Status renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tv::platform
