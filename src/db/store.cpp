/*
 * Keeps connection definitions in one JSON file. Each operation takes the mutex, loads the whole
 * file, changes the in-memory FileData and writes it back with save. Passwords pass through hide
 * on Save and reveal on Get, and publicView drops the secret before a definition is returned.
 * Console combines Get, load and SetFileConn to find or create the SQL file for a connection.
 */
#include "db/store.hpp"

#include <algorithm>
#include <map>
#include <system_error>

#include "base/ascii.hpp"
#include "base/json.hpp"
#include "base/json_format.hpp"
#include "base/text.hpp"
#include "db/base64.hpp"
#include "db/text_fold.hpp"
#include "platform/files.hpp"
#include "platform/path_text.hpp"
#include "platform/random.hpp"
#include "platform/replace_file.hpp"
#include "platform/secret.hpp"

namespace tv::db {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFileName = "connections.json";

// One connection as the file holds it: the page's fields plus the protected password.
struct Stored : Conn {
  std::string secret;
  static constexpr auto jsonFields() {
    return std::tuple_cat(Conn::jsonFields(),
                          std::tuple{json::field("secret", &Stored::secret, json::Omit::empty)});
  }
};

struct FileData {
  std::vector<Stored> connections;
  // Case-folded SQL file path -> connection id.
  std::map<std::string, std::string> files;
  static constexpr auto jsonFields() {
    return std::tuple{json::field("connections", &FileData::connections),
                      json::field("files", &FileData::files, json::Omit::empty)};
  }
};

// Only the Conn part is copied, so the secret is not returned. hasPassword tells callers whether a
// password is stored.
Conn publicView(const Stored& s) {
  Conn c = s;
  c.hasPassword = !s.secret.empty();
  return c;
}

Result<FileData> load(const fs::path& dir) {
  auto text = platform::readFile(dir / kFileName);
  if (!text) {
    // A missing file counts as an empty store, so the first List or Save on a new folder works;
    // any other read error is returned.
    if (text.error().is(Errc::not_found)) return FileData{};
    return fail(text.error());
  }
  auto value = json::parse(*text);
  if (!value) return fail(value.error().wrap(kFileName));
  FileData data;
  if (auto st = json::decodeInto(data, *value); !st) return fail(st.error().wrap(kFileName));
  return data;
}

// Only the user may read the file: it names servers and users, and holds the protected
// passwords.
Status save(const fs::path& dir, const FileData& data) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail("mkdir " + platform::utf8Text(dir) + ": " + ec.message());
  const fs::path path = dir / kFileName;
  TV_TRY(platform::replaceFile(path, json::formatIndented(json::encode(data)) + "\n", 0600));
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ec);
  return {};
}

Result<std::string> newId() {
  // Eight random bytes, hex-encoded, give 16-character ids.
  auto bytes = TV_TRY(platform::randomBytes(8));
  return hexEncode(bytes);
}

Error missing(std::string_view id) {
  return Error("la conexión " + quote(id) + " no existe", Errc::not_found);
}

Result<std::string> hide(const fs::path& keyDir, std::string_view password) {
  // An empty password is stored as an empty secret, which the file then omits; reveal maps it back
  // to an empty password.
  if (password.empty()) return std::string();
  auto sealed = platform::protectSecret(keyDir, password);
  if (!sealed) return fail(sealed.error().wrap("no se pudo cifrar la contraseña"));
  return base64Encode(*sealed);
}

Result<std::string> reveal(const fs::path& keyDir, std::string_view secret) {
  if (secret.empty()) return std::string();
  constexpr std::string_view context =
      "no se pudo descifrar la contraseña guardada (vuelve a escribirla)";
  auto bytes = base64Decode(secret);
  if (!bytes) return fail(Error("illegal base64 data").wrap(context));
  auto clear = platform::revealSecret(keyDir, *bytes);
  if (!clear) return fail(clear.error().wrap(context));
  return clear;
}

constexpr std::string_view kForbidden = "<>:\"/\\|?*";

bool isDeviceName(std::string_view stem) {
  static constexpr std::string_view kNames[] = {"CON", "PRN", "AUX", "NUL"};
  // Trailing spaces are dropped first, so "NUL " matches too. The comparison ignores case and
  // covers COM1 to COM9 and LPT1 to LPT9, not COM0.
  while (!stem.empty() && stem.back() == ' ')
    stem.remove_suffix(1);
  const std::string u = upperAscii(stem);
  for (auto n : kNames)
    if (u == n) return true;
  return u.size() == 4 && (u.starts_with("COM") || u.starts_with("LPT")) && u[3] >= '1' &&
         u[3] <= '9';
}

}  // namespace

std::string consoleBaseName(std::string_view name) {
  std::string out;
  bool inRun = false;
  for (char ch : name) {
    // Each run of control characters or kForbidden characters becomes a single "_": "x<>|y" gives
    // "x_y".
    const bool bad = static_cast<unsigned char>(ch) < 32 || kForbidden.find(ch) != kForbidden.npos;
    if (bad) {
      if (!inRun) out += '_';
      inRun = true;
      continue;
    }
    inRun = false;
    out += ch;
  }
  // Leading and trailing spaces and dots are cut. A name made only of them, such as "..", becomes
  // "console".
  const auto b = out.find_first_not_of(" .");
  if (b == std::string::npos) return "console";
  out = out.substr(b, out.find_last_not_of(" .") - b + 1);
  // Windows opens the device instead of a file for CON, NUL, COM1... whatever the extension.
  const auto dot = out.find('.');
  // Only the part before the first dot is tested, and the "_" goes just before that dot: "com1.db"
  // gives "com1_.db", and "NUL" gives "NUL_".
  if (isDeviceName(std::string_view(out).substr(0, dot)))
    out.insert(dot == out.npos ? out.size() : dot, "_");
  return out;
}

Store::Store(fs::path configDir) : dir_(std::move(configDir)) {}

fs::path Store::ConsolesDir() const {
  return dir_ / "consoles";
}

Result<std::vector<Conn>> Store::List() {
  std::lock_guard lock(mu_);
  auto data = TV_TRY(load(dir_));
  std::vector<Conn> out;
  out.reserve(data.connections.size());
  for (const auto& s : data.connections)
    out.push_back(publicView(s));
  // stable_sort keeps file order among names that fold alike, so "A" saved before "a" stays first.
  std::stable_sort(out.begin(), out.end(), [](const Conn& a, const Conn& b) {
    return foldCase(a.name) < foldCase(b.name);
  });
  return out;
}

Result<Revealed> Store::Get(std::string_view id) {
  std::lock_guard lock(mu_);
  auto data = TV_TRY(load(dir_));
  for (const auto& s : data.connections) {
    if (s.id != id) continue;
    // A secret that cannot be revealed fails the whole Get. List still works because it never
    // reveals.
    auto password = TV_TRY(reveal(dir_, s.secret));
    return Revealed{publicView(s), std::move(password)};
  }
  return fail(missing(id));
}

Result<Conn> Store::Save(const Conn& c, std::string_view password, bool keep) {
  // Validation runs before locking or loading, so an invalid definition leaves the file untouched.
  TV_TRY(validate(c));
  std::lock_guard lock(mu_);
  auto data = TV_TRY(load(dir_));
  Stored* existing = nullptr;
  // An empty id, or one that no stored connection has, adds a new connection with a fresh id
  // instead of failing.
  if (!c.id.empty())
    for (auto& s : data.connections)
      if (s.id == c.id) existing = &s;
  Stored rec;
  static_cast<Conn&>(rec) = c;
  // With keep, an existing secret is copied unchanged. Otherwise, and for any new connection, the
  // password is protected afresh, and an empty password clears the secret.
  if (existing && keep)
    rec.secret = existing->secret;
  else
    rec.secret = TV_TRY(hide(dir_, password));
  if (existing) {
    *existing = rec;
  } else {
    rec.id = TV_TRY(newId());
    data.connections.push_back(rec);
  }
  TV_TRY(save(dir_, data));
  return publicView(rec);
}

Status Store::SetView(std::string_view id, std::string_view group,
                      std::vector<std::string> schemas) {
  std::lock_guard lock(mu_);
  auto data = TV_TRY(load(dir_));
  auto it = std::find_if(data.connections.begin(), data.connections.end(),
                         [&](const Stored& s) { return s.id == id; });
  if (it == data.connections.end()) return fail(missing(id));
  it->group = std::string(trim(group));
  it->schemas = std::move(schemas);
  return save(dir_, data);
}

Status Store::Delete(std::string_view id) {
  std::lock_guard lock(mu_);
  auto data = TV_TRY(load(dir_));
  // An unknown id erases nothing and the file is written back unchanged. Console files on disk
  // stay in place.
  std::erase_if(data.connections, [&](const Stored& s) { return s.id == id; });
  std::erase_if(data.files, [&](const auto& kv) { return kv.second == id; });
  return save(dir_, data);
}

std::string Store::FileConn(std::string_view path) {
  std::lock_guard lock(mu_);
  // Any load error is treated as "no link", so a corrupt file yields an empty id here.
  auto data = load(dir_);
  if (!data) return {};
  auto it = data->files.find(foldCase(path));
  return it == data->files.end() ? std::string() : it->second;
}

Status Store::SetFileConn(std::string_view path, std::string_view id) {
  std::lock_guard lock(mu_);
  auto data = TV_TRY(load(dir_));
  if (id.empty())
    data.files.erase(foldCase(path));
  else
    data.files[foldCase(path)] = std::string(id);
  return save(dir_, data);
}

Result<std::string> Store::Console(std::string_view id) {
  // Get and the later SetFileConn lock mu_ themselves, and std::mutex is not recursive, so this
  // method locks only around its own load.
  auto conn = TV_TRY(Get(id)).conn;
  std::map<std::string, std::string> files;
  {
    std::lock_guard lock(mu_);
    files = TV_TRY(load(dir_)).files;
  }
  const fs::path dir = ConsolesDir();
  std::vector<fs::path> existing;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    existing.push_back(it->path());
  std::sort(existing.begin(), existing.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  // Files are tried in filename order, and the first one linked to this id is reused, so repeated
  // calls return the same path.
  for (const auto& p : existing) {
    auto it = files.find(foldCase(platform::utf8Text(p)));
    if (it != files.end() && it->second == id) return platform::utf8Text(p);
  }

  fs::create_directories(dir, ec);
  if (ec) return fail("mkdir " + platform::utf8Text(dir) + ": " + ec.message());
  const std::string base = consoleBaseName(conn.name);
  // The connection's name is the user's text: UTF-8, whatever the system's code page.
  fs::path path = dir / platform::pathFromUtf8(base + ".sql");
  // The first free name is used: "a_b_c.sql", then "a_b_c (2).sql", "a_b_c (3).sql" and so on.
  for (int n = 2; fs::exists(path, ec); ++n)
    path = dir / platform::pathFromUtf8(base + " (" + std::to_string(n) + ").sql");
  TV_TRY(platform::createFile(
      path, "-- Consola de " + conn.name +
                "\n-- Ctrl+Enter ejecuta la sentencia bajo el cursor o la selección.\n\n"));
  TV_TRY(SetFileConn(platform::utf8Text(path), id));
  return platform::utf8Text(path);
}

}  // namespace tv::db
