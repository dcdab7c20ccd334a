#include "app/operations.hpp"

namespace tv::app {

Catalogue makeCatalogue(App& app) {
  Catalogue c;
  // Application core
  c.add("Version", app, &App::Version);
  c.add("SetDirty", app, &App::SetDirty);
  c.add("Quit", app, &App::Quit);
  // Configuration
  c.add("GetSettings", app, &App::GetSettings);
  c.add("GetDefaultSettings", app, &App::GetDefaultSettings);
  c.add("GetConfigPaths", app, &App::GetConfigPaths);
  c.add("GetSnippets", app, &App::GetSnippets);
  c.add("GetState", app, &App::GetState);
  c.add("SaveState", app, &App::SaveState);
  // Environments
  c.add("HostInfo", app, &App::HostInfo);
  c.add("ListDistros", app, &App::ListDistros);
  c.add("WSLHome", app, &App::WSLHome);
  c.add("WSLPath", app, &App::WSLPath);
  c.add("EffectiveEnv", app, &App::EffectiveEnv);
  // Workspace files
  c.add("ListDir", app, &App::ListDir);
  c.add("ReadFile", app, &App::ReadFile);
  c.add("WriteFile", app, &App::WriteFile);
  c.add("ModTime", app, &App::ModTime);
  c.add("CreateFile", app, &App::CreateFile);
  c.add("CreateDir", app, &App::CreateDir);
  c.add("Rename", app, &App::Rename);
  c.add("Delete", app, &App::Delete);
  c.add("JoinPath", app, &App::JoinPath);
  c.add("ListFiles", app, &App::ListFiles);
  c.add("RevealInExplorer", app, &App::RevealInExplorer);
  c.add("OpenFolderDialog", app, &App::OpenFolderDialog);
  c.add("OpenFileDialog", app, &App::OpenFileDialog);
  c.add("SaveAsDialog", app, &App::SaveAsDialog);
  // Search and replace
  c.add("Search", app, &App::Search);
  c.add("CancelSearch", app, &App::CancelSearch);
  c.add("ReplaceInFiles", app, &App::ReplaceInFiles);
  // Running and formatting
  c.add("RunFile", app, &App::RunFile);
  c.add("RunCommand", app, &App::RunCommand);
  c.add("StopRun", app, &App::StopRun);
  c.add("Format", app, &App::Format);
  c.add("DetectTools", app, &App::DetectTools);
  c.add("OpenTerminal", app, &App::OpenTerminal);
  // Integrated terminal and agents
  c.add("TermStart", app, &App::TermStart);
  c.add("TermStartAgent", app, &App::TermStartAgent);
  c.add("TermWrite", app, &App::TermWrite);
  c.add("TermResize", app, &App::TermResize);
  c.add("TermClose", app, &App::TermClose);
  c.add("TermCloseAll", app, &App::TermCloseAll);
  // Language servers
  c.add("LspStart", app, &App::LspStart);
  c.add("LspSend", app, &App::LspSend);
  c.add("LspStop", app, &App::LspStop);
  c.add("LspStopAll", app, &App::LspStopAll);
  c.add("LspInstallCommand", app, &App::LspInstallCommand);
  c.add("LspInstall", app, &App::LspInstall);
  // System information and the declaration index
  c.add("SystemInfo", app, &App::SystemInfo);
  c.add("ImportIndex", app, &App::ImportIndex);
  c.add("ImportFileDecls", app, &App::ImportFileDecls);
  // Git
  c.add("GitStatus", app, &App::GitStatus);
  c.add("GitShow", app, &App::GitShow);
  c.add("GitStage", app, &App::GitStage);
  c.add("GitUnstage", app, &App::GitUnstage);
  c.add("GitDiscard", app, &App::GitDiscard);
  c.add("GitCommit", app, &App::GitCommit);
  c.add("GitBranches", app, &App::GitBranches);
  c.add("GitCheckout", app, &App::GitCheckout);
  c.add("GitCreateBranch", app, &App::GitCreateBranch);
  c.add("GitLog", app, &App::GitLog);
  c.add("GitCommitFiles", app, &App::GitCommitFiles);
  c.add("GitInit", app, &App::GitInit);
  c.add("GitRemote", app, &App::GitRemote);
  // Database client
  c.add("DBConnections", app, &App::DBConnections);
  c.add("DBSaveConnection", app, &App::DBSaveConnection);
  c.add("DBSetConnectionView", app, &App::DBSetConnectionView);
  c.add("DBDeleteConnection", app, &App::DBDeleteConnection);
  c.add("DBConsole", app, &App::DBConsole);
  c.add("DBFileConnection", app, &App::DBFileConnection);
  c.add("DBSetFileConnection", app, &App::DBSetFileConnection);
  c.add("DBTest", app, &App::DBTest);
  c.add("DBConnect", app, &App::DBConnect);
  c.add("DBDisconnect", app, &App::DBDisconnect);
  c.add("DBConnected", app, &App::DBConnected);
  c.add("DBSchemas", app, &App::DBSchemas);
  c.add("DBTables", app, &App::DBTables);
  c.add("DBColumns", app, &App::DBColumns);
  c.add("DBQuery", app, &App::DBQuery);
  c.add("DBCancel", app, &App::DBCancel);
  c.add("DBApplyChanges", app, &App::DBApplyChanges);
  return c;
}

}  // namespace tv::app
