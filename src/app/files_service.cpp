// Bound operations of the workspace files: listings, text files, entries, the quick-open file
// list, native dialogs and revealing an entry in the file manager.
#include "app/files_service.hpp"
#include "platform/reveal.hpp"
#include "search/walk.hpp"

namespace tv::app {
namespace {

// The most file paths one ListFiles walk gathers for quick-open. It is handed to the walk as its
// limit.
constexpr std::size_t kListFilesLimit = 50000;

}  // namespace

// Rename and JoinPath list both of their arguments. SaveAsDialog lists the initial folder and the
// suggested name.
void FilesService::bind(Catalogue& c) {
  c.add("ListDir", *this, &FilesService::ListDir, {0});
  c.add("ReadFile", *this, &FilesService::ReadFile, {0});
  c.add("WriteFile", *this, &FilesService::WriteFile, {0});
  c.add("ModTime", *this, &FilesService::ModTime, {0});
  c.add("CreateFile", *this, &FilesService::CreateFile, {0});
  c.add("CreateDir", *this, &FilesService::CreateDir, {0});
  c.add("Rename", *this, &FilesService::Rename, {0, 1});
  c.add("Delete", *this, &FilesService::Delete, {0});
  c.add("JoinPath", *this, &FilesService::JoinPath, {0, 1});
  c.add("ListFiles", *this, &FilesService::ListFiles, {0});
  c.add("RevealInExplorer", *this, &FilesService::RevealInExplorer, {0});
  c.add("OpenFolderDialog", *this, &FilesService::OpenFolderDialog, {0});
  c.add("OpenFileDialog", *this, &FilesService::OpenFileDialog, {0});
  c.add("SaveAsDialog", *this, &FilesService::SaveAsDialog, {0, 1});
}

Result<std::vector<fsops::Entry>> FilesService::ListDir(const std::string& folder) const {
  return fsops::listDir(folder);
}

Result<fsops::FileContent> FilesService::ReadFile(const std::string& path) const {
  return fsops::readFile(path);
}

// The end-of-line choice and the BOM flag are passed through unchanged, so the write decides how
// content is encoded.
Result<std::int64_t> FilesService::WriteFile(const std::string& path, const std::string& content,
                                             const std::string& eol, bool bom) const {
  return fsops::writeFile(path, content, eol, bom);
}

std::int64_t FilesService::ModTime(const std::string& path) const {
  return fsops::modTime(path);
}

Status FilesService::CreateFile(const std::string& path) const {
  return fsops::createFile(path);
}

Status FilesService::CreateDir(const std::string& path) const {
  return fsops::createDir(path);
}

Status FilesService::Rename(const std::string& from, const std::string& to) const {
  return fsops::renamePath(from, to);
}

Status FilesService::Delete(const std::string& path) const {
  return fsops::deletePath(path);
}

std::string FilesService::JoinPath(const std::string& folder, const std::string& name) const {
  return fsops::joinPath(folder, name);
}

// The walk runs under the application context, with an empty third argument and the settings'
// exclusions, which fall back to the defaults when settings.json is unusable. If the walk fails,
// the page gets an empty list instead of an error message.
std::vector<std::string> FilesService::ListFiles(const std::string& root) const {
  // What the walk gathered, even when it stopped early: the list is a convenience.
  auto found = search::files(root_, root, "", config_.searchExclude(), kListFilesLimit);
  return found ? std::move(*found) : std::vector<std::string>{};
}

Status FilesService::RevealInExplorer(const std::string& path) const {
  return platform::revealInFileManager(path);
}

// A page can have no window shell. Then every dialog fails with this error instead of calling
// through a null pointer.
Result<ShellContext*> FilesService::dialogShell() const {
  if (page_.shell() == nullptr) return fail("no window to show a dialog in");
  return page_.shell();
}

// TV_TRY returns the missing-shell error before any dialog is opened. Otherwise the shell's
// result, path or error, comes back unchanged.
Result<std::string> FilesService::OpenFolderDialog(const std::string& initialFolder) const {
  return TV_TRY(dialogShell())->openFolderDialog(initialFolder);
}

Result<std::string> FilesService::OpenFileDialog(const std::string& initialFolder) const {
  return TV_TRY(dialogShell())->openFileDialog(initialFolder);
}

// The suggested name reaches the shell's save dialog together with the initial folder.
Result<std::string> FilesService::SaveAsDialog(const std::string& initialFolder,
                                               const std::string& suggestedName) const {
  return TV_TRY(dialogShell())->saveAsDialog(initialFolder, suggestedName);
}

}  // namespace tv::app
