/*
 * Tests FileDecls on sample Java and PHP texts, and ReadFileDecls and Scan on real temporary
 * trees. The table cases compare whole Decl lists in text order. The tree tests sort the fully
 * qualified names first, because Scan returns declarations in the order the workers finish them.
 */
#include "imports/decls.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "testing/temp_folder.hpp"

namespace tv::imports {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* what;
  const char* path;
  const char* text;
  std::vector<Decl> want;
};

TEST(FileDecls, JavaAndPhp) {
  // Among the cases: an indented nested type is dropped; an upper-case ".JAVA" is accepted; a Java
  // file with no package gives bare names; a second PHP namespace replaces the first for the types
  // after it; the brace form of namespace works; and "enum Suit: string" stops the name at the
  // colon.
  const Case cases[] = {
      {"java package and final class",
       "/p/Strings.java",
       "package com.acme.util;\n\npublic final class Strings {\n}\n",
       {{"java", "com.acme.util.Strings", "Strings", "class", "/p/Strings.java"}}},
      {"indented java type is not top level",
       "/p/A.java",
       "package a;\nclass A {\n  static class Inner {}\n    interface I {}\n}\n",
       {{"java", "a.A", "A", "class", "/p/A.java"}}},
      {"java kinds as written, no package",
       R"(C:\p\K.JAVA)",
       "public sealed interface Shape permits Circle {}\nrecord Point(int x) {}\n"
       "public @interface Marker {}\nabstract static strictfp class B$1 {}\nenum E { X }\n",
       {{"java", "Shape", "Shape", "interface", R"(C:\p\K.JAVA)"},
        {"java", "Point", "Point", "record", R"(C:\p\K.JAVA)"},
        {"java", "Marker", "Marker", "@interface", R"(C:\p\K.JAVA)"},
        {"java", "B$1", "B$1", "class", R"(C:\p\K.JAVA)"},
        {"java", "E", "E", "enum", R"(C:\p\K.JAVA)"}}},
      {"php namespaces apply to what follows",
       "/p/m.php",
       "<?php\nnamespace App\\Models;\n\nfinal class User {}\n\nnamespace App\\Http;\n"
       "interface Kernel {}\n",
       {{"php", "App\\Models\\User", "User", "class", "/p/m.php"},
        {"php", "App\\Http\\Kernel", "Kernel", "interface", "/p/m.php"}}},
      {"php upper case, indentation, braces",
       "/p/x.php",
       "<?php\nnamespace Lib {\n\tabstract CLASS Foo {}\n    readonly final class Bar {}\n  TRAIT "
       "T {}\n"
       "enum Suit: string {}\n}\n",
       {{"php", "Lib\\Foo", "Foo", "class", "/p/x.php"},
        {"php", "Lib\\Bar", "Bar", "class", "/p/x.php"},
        {"php", "Lib\\T", "T", "trait", "/p/x.php"},
        {"php", "Lib\\Suit", "Suit", "enum", "/p/x.php"}}},
      {"php without a namespace",
       "/p/y.php",
       "<?php\nclass Plain {}\n",
       {{"php", "Plain", "Plain", "class", "/p/y.php"}}},
      {"other extensions", "/p/x.java.txt", "class A {}\n", {}},
      {"a dot in a folder is no extension", "/p.java/README", "class A {}\n", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileDecls(c.path, c.text), c.want) << c.what;
}

class ImportsTree : public ::testing::Test {
 protected:
  void write(const std::string& rel, const std::string& text) { tree.put(rel, text); }
  // The order is sorted away, because Scan's order depends on which worker finishes first.
  std::vector<std::string> fqns(std::vector<Decl> decls) {
    std::vector<std::string> out;
    for (const auto& d : decls)
      out.push_back(d.fqn);
    std::sort(out.begin(), out.end());
    return out;
  }
  test::TempFolder tree{"imports"};
  fs::path root = tree.path();
};

TEST_F(ImportsTree, SizeLimit) {
  const std::string head = "class Big {}\n";
  // Exact is head plus padding, exactly kMaxFileSize bytes, and is read. Over is one byte more and
  // gives nothing, as do a missing file and a folder.
  write("Exact.java", head + std::string(kMaxFileSize - head.size(), ' '));
  write("Over.java", head + std::string(kMaxFileSize - head.size() + 1, ' '));
  EXPECT_EQ(ReadFileDecls((root / "Exact.java").string()).size(), 1u);
  EXPECT_TRUE(ReadFileDecls((root / "Over.java").string()).empty());
  EXPECT_TRUE(ReadFileDecls((root / "missing.java").string()).empty());
  EXPECT_TRUE(ReadFileDecls(root.string()).empty());  // a folder
}

TEST_F(ImportsTree, ScanWithVendor) {
  write("app/src/A.java", "package app;\nclass A {}\n");
  write("app/src/b.php", "<?php\nnamespace App;\nclass B {}\n");
  write("app/node_modules/N.java", "class N {}\n");
  write("app/skipme/S.java", "class S {}\n");
  // This PHP file is expected to come from the separate vendor pass, while W.java in vendor is
  // expected to be absent because that pass asks only for *.php.
  write("app/vendor/lib/src/V.php", "<?php\nnamespace Lib;\ninterface V {}\n");
  write("app/vendor/lib/src/W.java", "class W {}\n");
  write("plain/C.java", "class C {}\n");
  write("plain/c.txt", "class T {}\n");

  // The expected set also leaves out N from node_modules, S from the folder named by the exclude
  // argument, and T from the .txt file.
  auto both = Scan({}, {(root / "app").string(), (root / "plain").string()}, "skipme", 100);
  ASSERT_TRUE(both.status);
  EXPECT_EQ(fqns(both.decls), (std::vector<std::string>{"App\\B", "C", "Lib\\V", "app.A"}));
  for (const auto& d : both.decls)
    EXPECT_TRUE(fs::exists(d.path)) << d.path;

  auto plain = Scan({}, {(root / "plain").string()}, "", 100);
  EXPECT_EQ(fqns(plain.decls), (std::vector<std::string>{"C"}));

  Context cancelled = Context().withCancel();
  cancelled.cancel();
  // The context is already cancelled, so Scan returns right after the first walk with no
  // declarations and the cancel reason.
  auto stopped = Scan(cancelled, {(root / "app").string()}, "", 100);
  EXPECT_TRUE(stopped.decls.empty());
  ASSERT_FALSE(stopped.status);
  EXPECT_TRUE(stopped.status.error().is(Errc::cancelled));
}

TEST_F(ImportsTree, ManyFilesAcrossWorkers) {
  // This makes 300 one-type Java files spread over seven folders, so each worker has files to
  // read.
  for (int i = 0; i < 300; ++i)
    write("p/d" + std::to_string(i % 7) + "/T" + std::to_string(i) + ".java",
          "package p;\npublic class T" + std::to_string(i) + " {}\n");
  // A limit of 0 is expected to list every file, while 50 caps the listing at 50 files and so at
  // 50 declarations, one per file.
  auto all = Scan({}, {root.string()}, "", 0);
  ASSERT_TRUE(all.status);
  EXPECT_EQ(all.decls.size(), 300u);
  auto limited = Scan({}, {root.string()}, "", 50);
  EXPECT_EQ(limited.decls.size(), 50u);
}

}  // namespace
}  // namespace tv::imports
