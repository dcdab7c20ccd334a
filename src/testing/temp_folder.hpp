#pragma once
// A fresh, empty folder for one test under the system's temporary folder, removed with all it
// holds when the test is done, also what a test left without write permission.
#include <filesystem>
#include <string>
#include <string_view>

namespace tv::test {

class TempFolder {
 public:
  // `label` goes into the folder's name, to tell whose leftovers are whose after a crash.
  explicit TempFolder(std::string_view label = "test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view relative) const { return path_ / relative; }
  std::string at(std::string_view relative) const { return (path_ / relative).string(); }

  // Writes `content` to the file at `relative`, making its folders; returns the full path.
  std::string put(std::string_view relative, std::string_view content) const;
  // The bytes of the file at `relative`, or "" when there is none.
  std::string read(std::string_view relative) const;

 private:
  std::filesystem::path path_;
};

}  // namespace tv::test
