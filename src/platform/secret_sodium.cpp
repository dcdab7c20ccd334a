/*
 * Seals secrets with libsodium's secretbox under a key kept in a file inside keyDir. protectSecret
 * reads the key and creates it only when the file is absent, while revealSecret only reads it.
 * Sealed bytes are a random nonce followed by what crypto_secretbox_easy writes, the MAC and the
 * ciphertext. Key and Fd wipe the key bytes and close descriptors on every return path.
 */
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/ascii.hpp"
#include "platform/random.hpp"
#include "platform/secret.hpp"

namespace tv::platform {
namespace {

namespace fs = std::filesystem;

// Not copyable, and wiped when it leaves scope, including on early failure returns.
struct Key {
  unsigned char bytes[crypto_secretbox_KEYBYTES];
  Key() = default;
  Key(const Key&) = delete;
  ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

std::string systemText(const fs::path& path, int err) {
  return path.string() + ": " + std::strerror(err);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

Status ready() {
  // sodium_init runs once per process; its result is cached and only checked on later calls.
  static const int rc = sodium_init();
  if (rc < 0) return fail("secret protection: libsodium could not start");
  return {};
}

Status readKey(const fs::path& path, Key& key) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // ENOENT becomes not_found so protectSecret can tell a missing key from an unreadable one.
  if (fd.get() < 0)
    return fail(systemText(path, errno), errno == ENOENT ? Errc::not_found : Errc::other);
  std::size_t got = 0;
  while (got < sizeof key.bytes) {
    ssize_t n = ::read(fd.get(), key.bytes + got, sizeof key.bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(systemText(path, errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // The file must hold exactly one key: a short file ends the loop early, and a longer one yields
  // a byte here; both are rejected.
  char extra;
  if (got != sizeof key.bytes || ::read(fd.get(), &extra, 1) != 0)
    return fail(path.string() + ": not a secret key file");
  return {};
}

Status writeAll(int fd, const unsigned char* data, std::size_t size, const fs::path& path) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(systemText(path, errno));
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(systemText(path, errno));
  return {};
}

// The key file appears whole or not at all: it is written under a temporary name and linked
// into place, so a concurrent first use either wins the link or reads the winner's key.
Status createKey(const fs::path& dir, const fs::path& path, Key& key) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail(dir.string() + ": " + ec.message());
  auto suffix = TV_TRY(randomBytes(8));
  fs::path tmp = path;
  tmp += "." + hexEncode(suffix) + ".tmp";
  Status st;
  {
    // O_EXCL and mode 0600 give a fresh file that only its owner can read.
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) return fail(systemText(tmp, errno));
    crypto_secretbox_keygen(key.bytes);
    st = writeAll(fd.get(), key.bytes, sizeof key.bytes, tmp);
  }
  // EEXIST means another process linked its key first; that key is read and used instead. The
  // temporary name is removed in every case.
  if (st && ::link(tmp.c_str(), path.c_str()) != 0) {
    if (errno == EEXIST)
      st = readKey(path, key);
    else
      st = fail(systemText(path, errno));
  }
  ::unlink(tmp.c_str());
  return st;
}

}  // namespace

Result<std::string> protectSecret(const fs::path& keyDir, std::string_view clear) {
  TV_TRY(ready());
  const fs::path path = keyDir / kSecretKeyFile;
  Key key;
  if (auto st = readKey(path, key); !st) {
    if (!st.error().is(Errc::not_found)) return fail(st.error());
    TV_TRY(createKey(keyDir, path, key));
  }
  // For a 10-byte secret: 24 nonce bytes, 16 MAC bytes and 10 ciphertext bytes, 54 in all.
  std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(), '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(out.data());
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(clear.data()), clear.size(), nonce,
                        key.bytes);
  return out;
}

Result<std::string> revealSecret(const fs::path& keyDir, std::string_view sealed) {
  TV_TRY(ready());
  const std::size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  if (sealed.size() < overhead) return fail("the protected secret is too short");
  Key key;
  if (auto st = readKey(keyDir / kSecretKeyFile, key); !st) return fail(st.error());
  const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
  std::string clear(sealed.size() - overhead, '\0');
  // A changed byte or another key fails the MAC check, and an error is returned instead of the
  // buffer.
  if (crypto_secretbox_open_easy(
          reinterpret_cast<unsigned char*>(clear.data()), nonce + crypto_secretbox_NONCEBYTES,
          sealed.size() - crypto_secretbox_NONCEBYTES, nonce, key.bytes) != 0)
    return fail("the secret was protected with another key (another user or machine)");
  return clear;
}

}  // namespace tv::platform
