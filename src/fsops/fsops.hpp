#pragma once
// File operations for the page: folder listings, text files with their line ending and
// byte-order mark, creating, renaming and deleting entries. Paths follow the host's rules
// (Windows rules on Windows, POSIX paths elsewhere).
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.hpp"
#include "base/json.hpp"
#include "platform/host.hpp"

namespace tv::fsops {

inline constexpr std::uint64_t kMaxReadBytes = 20 * 1024 * 1024;

struct Entry {
  std::string name;
  std::string path;
  bool isDir = false;  // for a symbolic link: whether its target is a folder

  static constexpr auto jsonFields() {
    return std::tuple{json::field("name", &Entry::name), json::field("path", &Entry::path),
                      json::field("isDir", &Entry::isDir)};
  }
};

struct FileContent {
  std::string path;     // as requested
  std::string content;  // byte-order mark removed, line endings as stored
  std::string eol;      // "\r\n" or "\n": the kind of the first line ending
  bool bom = false;
  std::int64_t modTime = 0;  // milliseconds since 1970-01-01 UTC

  static constexpr auto jsonFields() {
    return std::tuple{json::field("path", &FileContent::path),
                      json::field("content", &FileContent::content),
                      json::field("eol", &FileContent::eol), json::field("bom", &FileContent::bom),
                      json::field("modTime", &FileContent::modTime)};
  }
};

// The folder joined with the name by the host's rules, cleaned.
std::string joinPath(std::string_view folder, std::string_view name,
                     platform::HostOs host = platform::kHostOs);

// Folders first, then files; each group by lower-cased name. Nothing is hidden.
Result<std::vector<Entry>> listDir(const std::string& folder);

// Refuses folders, files over 20 MiB, and content with a NUL or invalid UTF-8.
Result<FileContent> readFile(const std::string& path);
// The decoding step of readFile on bytes already read (BOM, validity, line ending).
Result<FileContent> decodeText(std::string bytes);
// The bytes WriteFile stores: CRLF folded to LF, then LF widened when `eol` is "\r\n", and
// the byte-order mark in front when asked.
std::string encodeText(std::string_view content, std::string_view eol, bool bom);

// Replaces the file as platform::replaceFile does (refused when the user may not write it;
// owner, mode, links and a link to it are kept) and returns the new modification time in
// milliseconds.
Result<std::int64_t> writeFile(const std::string& path, std::string_view content,
                               std::string_view eol, bool bom);

// Milliseconds since 1970, or 0 when the path cannot be examined.
std::int64_t modTime(const std::string& path);

// Creates an empty file (and its missing parent folders); never opens an existing entry.
Status createFile(const std::string& path);
// Creates the folder and its missing parents; an existing folder is fine.
Status createDir(const std::string& path);
// Never replaces an existing entry; a change of letter case alone is allowed where the file
// system ignores case.
Status renamePath(const std::string& from, const std::string& to);
// Removes the entry (a folder with everything below it; a link itself, never its target).
// Refuses volume roots and very short paths. A missing path is no error.
Status deletePath(const std::string& path);

}  // namespace tv::fsops
