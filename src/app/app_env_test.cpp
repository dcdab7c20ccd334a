/*
 * Checks the environment operations as the page calls them, with the testdata bin folder searched
 * first on PATH, and checks that a host without wsl.exe on PATH reports no WSL.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/app.hpp"
#include "app/operations.hpp"

namespace tv::app {
namespace {

namespace bj = boost::json;

// The operations as the page calls them, with the stand-in wsl.exe first on PATH.
TEST(AppEnv, Operations) {
  // The testdata bin folder comes first, so its wsl.exe is found before any other.
  const std::string path = std::string(TALVORO_ENV_TESTDATA "/bin:") + std::getenv("PATH");
  ::setenv("PATH", path.c_str(), 1);
  App app;
  const Catalogue c = makeCatalogue(app);

  struct Case {
    const char* op;
    const char* args;
    const char* result;
  } cases[] = {
      {"HostInfo", "[]", R"({"os":"linux","wsl":true})"},
      {"ListDistros", "[]", R"(["Ubuntu","Debian"])"},
      {"WSLHome", R"(["Ubuntu"])", R"("\\\\wsl.localhost\\Ubuntu\\home\\ana")"},
      {"WSLPath", R"(["Ubuntu", "/mnt/c/x"])", R"("C:\\x")"},
      {"EffectiveEnv", R"(["\\\\wsl$\\Debian\\src", {"kind":"windows","distro":""}])",
       R"({"kind":"wsl","distro":"Debian"})"},
      {"EffectiveEnv", R"(["C:\\p", {"kind":"","distro":""}])",
       R"({"kind":"windows","distro":""})"},
  };
  // Results are compared as serialized JSON, so key order and escaping must match exactly.
  for (const auto& k : cases) {
    auto r = c.call(k.op, bj::parse(k.args).as_array());
    ASSERT_TRUE(r) << k.op << ": " << r.error();
    EXPECT_EQ(bj::serialize(*r), k.result) << k.op;
  }
}

// Without wsl.exe on PATH the page offers nothing that needs it.
TEST(AppEnv, HostWithoutWsl) {
  // PATH is saved and put back after HostInfo so later tests see it unchanged; an unset PATH comes
  // back empty.
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  ::setenv("PATH", "/usr/bin:/bin", 1);
  App app;
  const HostFacts facts = app.envs().HostInfo();
  ::setenv("PATH", saved.c_str(), 1);
  // The os field is the same with or without wsl.exe; only wsl depends on PATH.
  EXPECT_EQ(facts.os, "linux");
  EXPECT_FALSE(facts.wsl);
}

}  // namespace
}  // namespace tv::app
