/*
 * Declares the page's access to workspace files. Each bound method forwards to the file
 * operations, the search walk, the platform's reveal or the page's window shell. The service keeps
 * only references, to the application context, the configuration service and the page, so all
 * three must outlive it.
 */
#pragma once
// Workspace files: listings, text files, entries, the quick-open file list, native dialogs and
// revealing an entry in the file manager.
#include <cstdint>
#include <string>
#include <vector>

#include "app/catalogue.hpp"
#include "app/config_service.hpp"
#include "app/page.hpp"
#include "base/context.hpp"
#include "fsops/fsops.hpp"

namespace tv::app {

class FilesService {
 public:
  FilesService(const Context& root, const ConfigService& config, const Page& page)
      : root_(root), config_(config), page_(page) {}

  void bind(Catalogue& c);

  Result<std::vector<fsops::Entry>> ListDir(const std::string& folder) const;
  Result<fsops::FileContent> ReadFile(const std::string& path) const;
  Result<std::int64_t> WriteFile(const std::string& path, const std::string& content,
                                 const std::string& eol, bool bom) const;
  std::int64_t ModTime(const std::string& path) const;
  Status CreateFile(const std::string& path) const;
  Status CreateDir(const std::string& path) const;
  Status Rename(const std::string& from, const std::string& to) const;
  Status Delete(const std::string& path) const;
  std::string JoinPath(const std::string& folder, const std::string& name) const;
  std::vector<std::string> ListFiles(const std::string& root) const;
  Status RevealInExplorer(const std::string& path) const;
  Result<std::string> OpenFolderDialog(const std::string& initialFolder) const;
  Result<std::string> OpenFileDialog(const std::string& initialFolder) const;
  Result<std::string> SaveAsDialog(const std::string& initialFolder,
                                   const std::string& suggestedName) const;

 private:
  // The page's window shell for dialogs, or an error when the page has none.
  Result<ShellContext*> dialogShell() const;

  // Context that bounds the ListFiles walk.
  const Context& root_;
  // Supplies the search exclusions that ListFiles applies.
  const ConfigService& config_;
  // Read only for its window shell when a dialog is asked for.
  const Page& page_;
};

}  // namespace tv::app
