#include "app/operations.hpp"

namespace tv::app {

Catalogue makeCatalogue(App& app) {
  Catalogue c;
  // Application core
  c.add("Version", app, &App::Version);
  c.add("SetDirty", app, &App::SetDirty);
  c.add("Quit", app, &App::Quit);
  // Environments
  c.add("ListDistros", app, &App::ListDistros);
  c.add("WSLHome", app, &App::WSLHome);
  c.add("WSLPath", app, &App::WSLPath);
  c.add("EffectiveEnv", app, &App::EffectiveEnv);
  return c;
}

}  // namespace tv::app
