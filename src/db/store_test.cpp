/*
 * Exercises Store on a real folder. Each StoreTest gets its own temporary config directory and
 * reads connections.json directly to check what was written. The tests cover the keep flag,
 * validation and ordering, console files and file links, and failures from a replaced key or a
 * truncated file. ConsoleName tests consoleBaseName on its own.
 */
#include "db/store.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/json.hpp"
#include "platform/secret.hpp"
#include "testing/temp_folder.hpp"

namespace tv::db {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Conn pg(std::string name) {
  Conn c;
  c.name = std::move(name);
  c.driver = "postgres";
  return c;
}

class StoreTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so tmp exists before dir and store use it. The config
  // folder is created only by the first successful save.
  test::TempFolder tmp{"db"};
  fs::path dir = tmp.path() / "config";
  Store store{dir};

  // Reads the secret straight from the file: "" when the field is omitted, and "?" when no
  // connection has that id.
  std::string secretOf(const std::string& id) {
    auto v = json::parse(readFile(dir / "connections.json"));
    for (const auto& c : v->at("connections").as_array())
      if (c.at("id").as_string() == id)
        return c.as_object().contains("secret") ? std::string(c.at("secret").as_string()) : "";
    return "?";
  }
};

TEST_F(StoreTest, FirstSaveCreatesTheFileAndPasswordsFollowTheKeepFlag) {
  auto empty = store.List();
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  Conn c = pg("Prod");
  c.host = "db";
  c.schemas = {"a"};
  auto saved = store.Save(c, "pw1", false);
  ASSERT_TRUE(saved) << saved.error().text;
  EXPECT_EQ(saved->id.size(), 16u);
  EXPECT_TRUE(saved->hasPassword);
  const std::string text = readFile(dir / "connections.json");
  // The file is indented two spaces per level, ends with a newline and never holds the clear
  // password.
  EXPECT_TRUE(text.starts_with("{\n  \"connections\": [\n    {\n      \"id\": \"")) << text;
  EXPECT_TRUE(text.ends_with("\n    }\n  ]\n}\n")) << text;
  EXPECT_EQ(text.find("pw1"), std::string::npos);
  EXPECT_EQ(text.find("\"port\""), std::string::npos) << "empty fields are left out";
  // Only the owner read and write bits may remain.
  EXPECT_EQ(fs::status(dir / "connections.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  const std::string first = secretOf(saved->id);
  Conn again = *saved;
  again.name = "Prod 2";
  // With keep=true the secret must stay byte for byte, whatever password is passed.
  ASSERT_TRUE(store.Save(again, "ignored", true));
  EXPECT_EQ(secretOf(saved->id), first);
  EXPECT_EQ(store.Get(saved->id)->password, "pw1");

  ASSERT_TRUE(store.Save(again, "pw2", false));
  EXPECT_NE(secretOf(saved->id), first);
  EXPECT_EQ(store.Get(saved->id)->password, "pw2");

  // An empty password without keep removes the secret, so hasPassword turns false.
  auto cleared = store.Save(again, "", false);
  ASSERT_TRUE(cleared);
  EXPECT_FALSE(cleared->hasPassword);
  EXPECT_EQ(secretOf(saved->id), "");
  EXPECT_EQ(store.Get(saved->id)->password, "");

  Conn unknown = pg("x");
  // An id no stored connection has is replaced by a new one, which leaves two connections.
  unknown.id = "0000000000000000";
  auto fresh = store.Save(unknown, "", false);
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh->id, unknown.id);
  EXPECT_EQ(store.List()->size(), 2u);
}

TEST_F(StoreTest, ValidationAndListing) {
  struct Case {
    Conn conn;
    const char* error;
  } cases[] = {
      {pg("  "), "la conexión necesita un nombre"},
      {Conn{.name = "s", .driver = "sqlite"}, "indica el archivo de la base de datos SQLite"},
      {Conn{.name = "s", .driver = "sqlite", .file = std::string("/tmp/x\0.db", 10)},
       "el archivo \"/tmp/x\\x00.db\" contiene el carácter NUL"},
      {Conn{.name = "o", .driver = "oracle"}, "tipo de base de datos desconocido: \"oracle\""},
  };
  for (const auto& c : cases) {
    auto r = store.Save(c.conn, "", false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text, c.error);
  }
  // None of the refused saves may create the file.
  EXPECT_FALSE(fs::exists(dir / "connections.json"));

  for (auto n : {"b", "A", "a"})
    ASSERT_TRUE(store.Save(pg(n), "", false));
  auto list = store.List();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  // "A" and "a" fold alike and keep their save order, both ahead of "b".
  EXPECT_EQ((*list)[0].name, "A");
  EXPECT_EQ((*list)[1].name, "a");
  EXPECT_EQ((*list)[2].name, "b");

  auto missing = store.Get("nope");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "la conexión \"nope\" no existe");
  EXPECT_EQ(store.SetView("nope", "g", {}).error().text, "la conexión \"nope\" no existe");

  const std::string id = (*list)[0].id;
  // The group is trimmed, while the schema list is stored as given.
  ASSERT_TRUE(store.SetView(id, "  Team  ", {"public", "x"}));
  auto got = store.Get(id);
  EXPECT_EQ(got->conn.group, "Team");
  EXPECT_EQ(got->conn.schemas, (std::vector<std::string>{"public", "x"}));
}

TEST_F(StoreTest, ConsolesAndFileLinks) {
  auto a = store.Save(pg("a/b:c"), "", false);
  // Two connections with the same name must get distinct console files.
  auto b = store.Save(pg("a/b:c"), "", false);
  auto dots = store.Save(pg("..."), "", false);
  auto device = store.Save(pg("con"), "", false);
  ASSERT_TRUE(a && b && dots && device);

  auto ca = store.Console(a->id);
  ASSERT_TRUE(ca) << ca.error().text;
  EXPECT_EQ(fs::path(*ca).filename(), "a_b_c.sql");
  EXPECT_EQ(readFile(*ca),
            "-- Consola de a/b:c\n-- Ctrl+Enter ejecuta la sentencia bajo el cursor o la "
            "selección.\n\n");
  EXPECT_EQ(fs::path(*store.Console(b->id)).filename(), "a_b_c (2).sql");
  // A second call finds the linked file instead of creating another.
  EXPECT_EQ(*store.Console(a->id), *ca);
  EXPECT_EQ(fs::path(*store.Console(dots->id)).filename(), "console.sql");
  EXPECT_EQ(fs::path(*store.Console(device->id)).filename(), "con_.sql");

  std::string upper = *ca;
  for (auto& ch : upper)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Links are looked up with folded case, so the upper-cased path still resolves.
  EXPECT_EQ(store.FileConn(upper), a->id);

  ASSERT_TRUE(store.SetFileConn("/w/Q.SQL", b->id));
  EXPECT_EQ(store.FileConn("/w/q.sql"), b->id);
  ASSERT_TRUE(store.SetFileConn("/w/q.sql", ""));
  EXPECT_EQ(store.FileConn("/w/Q.sql"), "");

  ASSERT_TRUE(store.Delete(a->id));
  // Deleting a connection drops its file links, but not its console file or the other connections.
  EXPECT_EQ(store.FileConn(*ca), "");
  EXPECT_TRUE(fs::exists(*ca)) << "the console file stays";
  EXPECT_EQ(store.List()->size(), 3u);
}

TEST(ConsoleName, Rules) {
  struct Case {
    const char* name;
    const char* base;
  } cases[] = {
      {"a/b:c", "a_b_c"},        {"x<>|y", "x_y"},       {" .v. ", "v"},
      {"..", "console"},         {"NUL", "NUL_"},        {"com1.db", "com1_.db"},
      {"Tab\there", "Tab_here"}, {"console", "console"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(consoleBaseName(c.name), c.base) << c.name;
}

TEST_F(StoreTest, CorruptFileAndForeignSecrets) {
  auto saved = store.Save(pg("p"), "pw", false);
  ASSERT_TRUE(saved);

  // Another user's key: the stored secret can no longer be revealed, but listing still works.
  fs::remove(dir / platform::kSecretKeyFile);
  // Protecting a new secret after removing the key file leaves a different key, so the stored
  // secret can no longer be revealed.
  ASSERT_TRUE(platform::protectSecret(dir, "other"));
  auto got = store.Get(saved->id);
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().text.starts_with(
      "no se pudo descifrar la contraseña guardada (vuelve a escribirla): "))
      << got.error().text;
  // Console goes through Get, so it fails as well.
  EXPECT_FALSE(store.Console(saved->id));
  EXPECT_TRUE(store.List());

  // A truncated file makes every load fail: List reports the file name, FileConn answers with no
  // link and Save fails before writing.
  std::ofstream(dir / "connections.json") << "{\"connections\": [";
  auto list = store.List();
  ASSERT_FALSE(list);
  EXPECT_TRUE(list.error().text.starts_with("connections.json: ")) << list.error().text;
  EXPECT_EQ(store.FileConn("/x"), "");
  EXPECT_FALSE(store.Save(pg("q"), "", false));
}

}  // namespace
}  // namespace tv::db
