// Bound operations of the workspace files: listings, text files, entries, the quick-open file
// list, native dialogs and revealing an entry in the file manager.
#include "app/app.hpp"
#include "platform/reveal.hpp"
#include "search/walk.hpp"

namespace tv::app {
namespace {

// The most files gathered for the quick-open list.
constexpr std::size_t kListFilesLimit = 50000;

}  // namespace

// The file operations up to JoinPath pass straight to fsops, and fsops errors come back as they
// are.
Result<std::vector<fsops::Entry>> App::ListDir(const std::string& folder) const {
  return fsops::listDir(folder);
}

Result<fsops::FileContent> App::ReadFile(const std::string& path) const {
  return fsops::readFile(path);
}

Result<std::int64_t> App::WriteFile(const std::string& path, const std::string& content,
                                    const std::string& eol, bool bom) const {
  return fsops::writeFile(path, content, eol, bom);
}

// Returns a plain number; the tests show 0 for a path that does not exist.
std::int64_t App::ModTime(const std::string& path) const {
  return fsops::modTime(path);
}

Status App::CreateFile(const std::string& path) const {
  return fsops::createFile(path);
}

Status App::CreateDir(const std::string& path) const {
  return fsops::createDir(path);
}

Status App::Rename(const std::string& from, const std::string& to) const {
  return fsops::renamePath(from, to);
}

Status App::Delete(const std::string& path) const {
  return fsops::deletePath(path);
}

std::string App::JoinPath(const std::string& folder, const std::string& name) const {
  return fsops::joinPath(folder, name);
}

// Walks root with an empty include and the configured exclusions.
std::vector<std::string> App::ListFiles(const std::string& root) const {
  // What the walk gathered, even when it stopped early: the list is a convenience.
  auto found = search::files(root_, root, "", searchExclude(), kListFilesLimit);
  // A failed walk, such as on a missing folder, becomes an empty list instead of an error.
  return found ? std::move(*found) : std::vector<std::string>{};
}

Status App::RevealInExplorer(const std::string& path) const {
  return platform::revealInFileManager(path);
}

// The dialogs need a window context; without one, each dialog fails with the same message.
Result<std::string> App::OpenFolderDialog(const std::string& initialFolder) const {
  if (ctx_ == nullptr) return fail("no window to show a dialog in");
  return ctx_->openFolderDialog(initialFolder);
}

Result<std::string> App::OpenFileDialog(const std::string& initialFolder) const {
  if (ctx_ == nullptr) return fail("no window to show a dialog in");
  return ctx_->openFileDialog(initialFolder);
}

Result<std::string> App::SaveAsDialog(const std::string& initialFolder,
                                      const std::string& suggestedName) const {
  if (ctx_ == nullptr) return fail("no window to show a dialog in");
  return ctx_->saveAsDialog(initialFolder, suggestedName);
}

}  // namespace tv::app
