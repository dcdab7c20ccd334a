/*
 * Makes the folder with mkdtemp under the system temporary directory and deletes it with all its
 * contents on destruction, ignoring removal errors.
 */
#pragma once
// A temporary folder for one test, removed afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tv::db::testing {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "talvoro-db-XXXXXX").string();
    // If mkdtemp fails, path_ stays empty.
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tv::db::testing
