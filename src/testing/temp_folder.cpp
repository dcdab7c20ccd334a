/*
 * Backs TempFolder with filesystem calls: construction claims a new randomly named folder, put and
 * read work on paths under it, and destruction removes the whole tree.
 */
#include "testing/temp_folder.hpp"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace tv::test {

namespace fs = std::filesystem;

TempFolder::TempFolder(std::string_view label) {
  std::random_device random;
  // Up to 100 random names are tried. A name that is already taken moves on to the next one, and
  // after all of them fail the constructor throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() /
                         ("talvoro-" + std::string(label) + "-" + std::to_string(random()));
    // create_directory is false when the name is taken: another test's, or a leftover.
    if (fs::create_directory(candidate)) {
      path_ = std::move(candidate);
      return;
    }
  }
  throw std::runtime_error("no free temporary folder name for " + std::string(label));
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Owner permissions are added to each entry first, because remove_all cannot delete entries
  // inside a folder that lacks write permission. Symlinks are skipped so that their targets are
  // left alone, and errors go to ec so the destructor never throws.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::string TempFolder::put(std::string_view relative, std::string_view content) const {
  const fs::path file = path_ / relative;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
  return file.string();
}

std::string TempFolder::read(std::string_view relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  // A missing file leaves the stream failed, so the iterator range is empty and "" comes back.
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace tv::test
