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
  c.add("ListDistros", app, &App::ListDistros);
  c.add("WSLHome", app, &App::WSLHome);
  c.add("WSLPath", app, &App::WSLPath);
  c.add("EffectiveEnv", app, &App::EffectiveEnv);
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
