#include "app/app.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv::app {
namespace {

// Records what the application asks of its shell.
struct RecordingShell : ShellContext {
  void emit(std::string_view event, boost::json::array) override { events.emplace_back(event); }
  void quit() override { ++quits; }
  std::vector<std::string> events;
  int quits = 0;
};

TEST(App, CloseProtocol) {
  App app;
  RecordingShell shell;
  app.startup(shell);

  EXPECT_FALSE(app.beforeClose(shell));  // nothing unsaved: close at once
  EXPECT_TRUE(shell.events.empty());

  app.SetDirty(true);
  EXPECT_TRUE(app.beforeClose(shell));
  EXPECT_TRUE(app.beforeClose(shell));  // every attempt asks the page again
  EXPECT_EQ(shell.events, (std::vector<std::string>{"app:close-requested", "app:close-requested"}));

  app.SetDirty(false);
  EXPECT_FALSE(app.beforeClose(shell));  // saved since: closes without Quit

  app.SetDirty(true);
  app.Quit();
  EXPECT_EQ(shell.quits, 1);
  EXPECT_FALSE(app.beforeClose(shell));  // Quit always closes, dirty or not
  app.SetDirty(true);
  EXPECT_FALSE(app.beforeClose(shell));
}

}  // namespace
}  // namespace tv::app
