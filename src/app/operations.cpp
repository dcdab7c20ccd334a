#include "app/operations.hpp"

namespace tv::app {

Catalogue makeCatalogue(App& app) {
  Catalogue c;
  // The last argument of a row lists the positions of its path arguments (see PathArgs).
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
  c.add("WSLPath", app, &App::WSLPath, {1});
  c.add("EffectiveEnv", app, &App::EffectiveEnv, {0});
  // Workspace files
  c.add("ListDir", app, &App::ListDir, {0});
  c.add("ReadFile", app, &App::ReadFile, {0});
  c.add("WriteFile", app, &App::WriteFile, {0});
  c.add("ModTime", app, &App::ModTime, {0});
  c.add("CreateFile", app, &App::CreateFile, {0});
  c.add("CreateDir", app, &App::CreateDir, {0});
  c.add("Rename", app, &App::Rename, {0, 1});
  c.add("Delete", app, &App::Delete, {0});
  c.add("JoinPath", app, &App::JoinPath, {0, 1});
  c.add("ListFiles", app, &App::ListFiles, {0});
  c.add("RevealInExplorer", app, &App::RevealInExplorer, {0});
  c.add("OpenFolderDialog", app, &App::OpenFolderDialog, {0});
  c.add("OpenFileDialog", app, &App::OpenFileDialog, {0});
  c.add("SaveAsDialog", app, &App::SaveAsDialog, {0, 1});
  // Search and replace
  c.add("Search", app, &App::Search, {0});
  c.add("CancelSearch", app, &App::CancelSearch);
  c.add("ReplaceInFiles", app, &App::ReplaceInFiles, {0});
  // Running and formatting
  c.add("RunFile", app, &App::RunFile, {0});
  c.add("RunCommand", app, &App::RunCommand, {0});
  c.add("StopRun", app, &App::StopRun);
  c.add("Format", app, &App::Format, {0});
  c.add("DetectTools", app, &App::DetectTools);
  c.add("OpenTerminal", app, &App::OpenTerminal, {0});
  // Integrated terminal and agents
  c.add("TermStart", app, &App::TermStart, {1});
  c.add("TermStartAgent", app, &App::TermStartAgent, {2});
  c.add("TermWrite", app, &App::TermWrite);
  c.add("TermResize", app, &App::TermResize);
  c.add("TermClose", app, &App::TermClose);
  c.add("TermCloseAll", app, &App::TermCloseAll);
  // Language servers
  c.add("LspStart", app, &App::LspStart, {1});
  c.add("LspSend", app, &App::LspSend);
  c.add("LspStop", app, &App::LspStop);
  c.add("LspStopAll", app, &App::LspStopAll);
  c.add("LspInstallCommand", app, &App::LspInstallCommand, {1});
  c.add("LspInstall", app, &App::LspInstall, {1});
  // System information and the declaration index
  c.add("SystemInfo", app, &App::SystemInfo);
  c.add("ImportIndex", app, &App::ImportIndex, {0});
  c.add("ImportFileDecls", app, &App::ImportFileDecls, {0});
  // Git
  c.add("GitStatus", app, &App::GitStatus, {0});
  c.add("GitShow", app, &App::GitShow, {0, 2});
  c.add("GitStage", app, &App::GitStage, {0, 1});
  c.add("GitUnstage", app, &App::GitUnstage, {0, 1});
  c.add("GitDiscard", app, &App::GitDiscard, {0, 1});
  c.add("GitCommit", app, &App::GitCommit, {0});
  c.add("GitBranches", app, &App::GitBranches, {0});
  c.add("GitCheckout", app, &App::GitCheckout, {0});
  c.add("GitCreateBranch", app, &App::GitCreateBranch, {0});
  c.add("GitLog", app, &App::GitLog, {0, 1});
  c.add("GitCommitFiles", app, &App::GitCommitFiles, {0});
  c.add("GitInit", app, &App::GitInit, {0});
  c.add("GitRemote", app, &App::GitRemote, {0});
  // Database client
  c.add("DBConnections", app, &App::DBConnections);
  c.add("DBSaveConnection", app, &App::DBSaveConnection);
  c.add("DBSetConnectionView", app, &App::DBSetConnectionView);
  c.add("DBDeleteConnection", app, &App::DBDeleteConnection);
  c.add("DBConsole", app, &App::DBConsole);
  c.add("DBFileConnection", app, &App::DBFileConnection, {0});
  c.add("DBSetFileConnection", app, &App::DBSetFileConnection, {0});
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
