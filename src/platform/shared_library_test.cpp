/*
 * Loads the test module built beside the test program, calls its exported function, and checks
 * that missing symbols and libraries fail with messages naming them.
 */
#include "platform/shared_library.hpp"

#include <gtest/gtest.h>

namespace tv::platform {
namespace {

TEST(SharedLibrary, LoadsOnlyFromTheProgramsFolderAndFindsExportedSymbols) {
  auto lib = SharedLibrary::openBesideProgram("talvoro-test-module.so");
  ASSERT_TRUE(lib) << lib.error().text;
  auto answer = lib->symbol("talvoro_test_answer");
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(reinterpret_cast<int (*)()>(*answer)(), 42);

  auto missing = lib->symbol("talvoro_no_such_symbol");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().text.find("talvoro_no_such_symbol"), std::string::npos);

  // A library the search path would find is not taken from there.
  for (const char* name : {"no-such-module.so", "libc.so.6"}) {
    auto absent = SharedLibrary::openBesideProgram(name);
    ASSERT_FALSE(absent) << name;
    EXPECT_TRUE(absent.error().is(Errc::not_found)) << absent.error().text;
    // The error names the path in the program's folder, showing the load was tried only there;
    // libc.so.6 is on the search path yet is still not found.
    EXPECT_NE(absent.error().text.find(*programFolder() + "/" + name), std::string::npos)
        << absent.error().text;
  }
}

}  // namespace
}  // namespace tv::platform
