#pragma once
// Whole-file reads and writes. Failures say what was attempted on which path and why
// ("open /x/settings.json: Permission denied"); a missing file is Errc::not_found.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace tv::platform {

// A regular file open for reading. Opening never waits: a FIFO or device named where a file
// was expected would block the reader for good, so it is refused ("<path> is not a regular
// file", Errc::invalid_argument) without blocking, and so is a folder ("<path> is a
// directory"). The checks are made on the open file itself, so a name swapped for something
// else after an earlier look is caught too.
class RegularFile {
 public:
  static Result<RegularFile> open(const std::string& path);
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  // Size and modification time (milliseconds since 1970) as of the opening.
  std::uint64_t size() const { return size_; }
  std::int64_t modTimeMs() const { return modTimeMs_; }

  // Reads at most buffer.size() bytes from `offset`; 0 at the end of the file.
  Result<std::size_t> readAt(std::uint64_t offset, std::span<char> buffer) const;

  // Reads the whole file into `out` (replacing its content) when it has at most `maxBytes`
  // bytes; false when it is larger (`out` then holds an unspecified part of it). `out` keeps
  // its capacity, so one buffer serves many files in a row.
  Result<bool> readUpTo(std::string& out, std::size_t maxBytes) const;

  // The name the system has for the open file now, with every link resolved: what a link
  // pointed at when it was opened, whatever the link is named.
  Result<std::string> ownPath() const;

 private:
  RegularFile() = default;
  std::intptr_t handle_ = -1;
  std::string path_;
  std::uint64_t size_ = 0;
  std::int64_t modTimeMs_ = 0;
};

// The whole file; a FIFO, device or folder is refused as RegularFile::open says.
Result<std::string> readFile(const std::filesystem::path& path);

// RegularFile::open, then readUpTo: for reading many small files in a row.
Result<bool> readFileUpTo(const std::string& path, std::string& out, std::size_t maxBytes);

// Creates or truncates `path` and writes `data`. A new file gets the permission bits `mode`
// (less the process umask) where the file system has them.
Status writeFile(const std::filesystem::path& path, std::string_view data, unsigned mode = 0644);

// As writeFile, but only a new file: Errc::exists when anything is at `path` already.
Status createFile(const std::filesystem::path& path, std::string_view data, unsigned mode = 0644);

}  // namespace tv::platform
