// The server against a real client over loopback: every refusal, and the bridge staying up
// for everyone else after one.
#include "bridge/server.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>

#include <condition_variable>
#include <deque>
#include <future>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "bridge/access.hpp"
#include "bridge/assets.hpp"
#include "platform/process.hpp"
#include "platform/test_fifo.hpp"
#include "testing/temp_folder.hpp"

namespace tv::bridge {
namespace {

// The page asset and one file under /assets/. The first test shows that "/" answers with the
// /index.html body and that the /assets/ path gets the long-lived cache header.
const Asset kAssets[] = {{"/index.html", "<html>page</html>"},
                         {"/assets/main.js", "console.log(1)"}};

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace bj = boost::json;
using tcp = net::ip::tcp;

// Each test gets a fresh server on a free loopback port, with the token t0k3n, a small dispatch,
// three plain routes, one stream route and a lowered send queue limit. The helpers below reach it
// only as real clients over TCP, one connection per request unless a test holds its own.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port stays 0, so start picks any free port, and host_ is built from whatever it picked.
    ServerOptions o;
    o.token = "t0k3n";
    o.assets = [](std::string_view path) { return findAsset(kAssets, path); };
    // Echo returns its args array, Latin1 returns a string with a byte that is not UTF-8, and Big
    // returns 4 MiB. Wait blocks until the test sets release_. Any other op becomes an error
    // answer, which reaches the page as the "error" field.
    o.dispatch = [this](std::string_view op, const bj::array& args) -> CallResult {
      if (op == "Echo") return bj::value(args);
      if (op == "Latin1") return bj::value("caf\xE9");
      // 4u << 20 is 4 MiB, so the 40 Big calls in the idle-page test come to 160 MiB against the
      // 48 MiB limit.
      if (op == "Big") return bj::value(std::string(4u << 20, 'b'));
      if (op == "Wait") {
        // gate_ is a shared_future, so any number of concurrent Wait calls can block on it, and
        // all of them wake on the single set_value.
        gate_.wait();
        return bj::value("waited");
      }
      // For op "Nope" this yields {"id":2,"error":"unknown operation \"Nope\""}, as
      // BadFramesAreAnsweredAndTheConnectionStays checks.
      return std::unexpected("unknown operation \"" + std::string(op) + "\"");
    };
    // Echoes the query so a test sees it reach the route without its '?': "/probe?x=1" answers
    // "probe x=1".
    o.routes.emplace("/probe", [](std::string_view q) {
      return HttpResponse{200, "text/plain", "probe " + std::string(q)};
    });
    // Takes the whole query as a path on disk, so the server itself opens and streams the file.
    // The added Cache-Control header is what the response carries.
    o.routes.emplace("/file", [](std::string_view q) {
      HttpResponse r{200, "image/png", ""};
      r.filePath = std::string(q);
      r.headers = {{"Cache-Control", "no-cache"}};
      return r;
    });
    // Same as /file, but acceptOpened accepts a file only if its resolved path ends in ".png". The
    // symlink test relies on this check running on the link's target, not on the requested name.
    o.routes.emplace("/png", [](std::string_view q) {
      HttpResponse r{200, "image/png", ""};
      r.filePath = std::string(q);
      r.acceptOpened = [](std::string_view own) { return own.ends_with(".png"); };
      return r;
    });
    // Accepts only the query "id=a" and hands the stream to streams_, where a test thread picks it
    // up and writes. Any other query answers 404 with that text before anything is pushed.
    o.streams.emplace(
        "/stream",
        [this](std::string_view q, const std::shared_ptr<OutputStream>& out) -> StreamAnswer {
          if (q != "id=a") return {404, "no such stream\n"};
          streams_.push(out);
          // A default StreamAnswer is status 200 with no text, which tells the server the route
          // kept the stream.
          return {};
        });
    // Lowered from kSendQueueLimit (256 MiB) to 48 MiB, so a test can pass it in seconds. The
    // close reason the idle page receives quotes this figure.
    o.sendQueueLimit = 48u << 20;
    auto s = Server::start(std::move(o));
    // A fatal failure here ends SetUp, and gtest then skips the test body.
    ASSERT_TRUE(s) << s.error().text;
    server_ = std::move(*s);
    // The Host value the server accepts. The first test shows "localhost:<port>" is accepted too.
    host_ = "127.0.0.1:" + std::to_string(server_->port());
  }

  // Empty cookie or auth means the header is left out entirely, so get(target, host) is a request
  // with no credentials at all.
  http::response<http::string_body> get(std::string target, std::string host,
                                        std::string cookie = "", std::string auth = "") {
    std::vector<std::pair<http::field, std::string>> headers;
    if (!cookie.empty()) headers.emplace_back(http::field::cookie, cookie);
    if (!auth.empty()) headers.emplace_back(http::field::authorization, auth);
    return send(http::verb::get, target, host, headers);
  }

  // Each request uses its own io_context and connection. The write is synchronous, while the read
  // is asynchronous so the 10 s expiry on the stream can end it.
  http::response<http::string_body> send(
      http::verb method, std::string target, std::string host,
      const std::vector<std::pair<http::field, std::string>>& headers,
      const std::string& fetchSite = "") {
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server_->port()));
    // A test that would hang fails instead.
    stream.expires_after(std::chrono::seconds(10));
    http::request<http::empty_body> req(method, target, 11);
    req.set(http::field::host, host);
    for (const auto& [name, value] : headers)
      req.set(name, value);
    // Sec-Fetch-Site is set only when given. The stream cases show cross-site and same-site are
    // refused with 403, while same-origin or absent passes.
    if (!fetchSite.empty()) req.set("Sec-Fetch-Site", fetchSite);
    http::write(stream, req);
    beast::flat_buffer buf;
    http::response_parser<http::string_body> parser;
    // Lifts the parser's default body cap, so large file and stream bodies are read whole rather
    // than failing on the client side.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    // For HEAD the answer carries Content-Length but no body. skip(true) stops the parser from
    // waiting for bytes that never come.
    parser.skip(method == http::verb::head);
    beast::error_code ec;
    // ioc.run returns once the read completes, fails, or the 10 s expiry closes the stream.
    http::async_read(stream, buf, parser, [&](beast::error_code e, std::size_t) { ec = e; });
    ioc.run();
    EXPECT_FALSE(ec) << target << ": " << ec.message();
    return parser.release();
  }

  // Shorthand for the stream cases: the session cookie either on or off, plus an optional
  // Sec-Fetch-Site value.
  http::response<http::string_body> sendWithSite(http::verb method, std::string target,
                                                 std::string host, bool withCookie,
                                                 const std::string& site) {
    std::vector<std::pair<http::field, std::string>> headers;
    if (withCookie) headers.emplace_back(http::field::cookie, cookie());
    return send(method, std::move(target), std::move(host), headers, site);
  }

  // A blocking WebSocket client with its own io_context. roundTrip assumes the next frame read is
  // the answer to the one just written, which holds only when no event or earlier answer is still
  // in flight.
  struct Client {
    net::io_context ioc;
    websocket::stream<tcp::socket> ws{ioc};

    bj::value roundTrip(const std::string& frame) {
      ws.write(net::buffer(frame));
      return next();
    }
    bj::value next() {
      beast::flat_buffer buf;
      ws.read(buf);
      // bj::parse throws on text that is not JSON, so a malformed server frame fails the test with
      // an exception.
      return bj::parse(beast::buffers_to_string(buf.data()));
    }
  };

  // Opens /bridge; returns the handshake's HTTP status (101 on success).
  unsigned connect(Client& c, const std::string& cookie, const std::string& origin = "") {
    // The handshake's error code is ignored on purpose. On a refusal, res still holds the HTTP
    // status (401, 403) the test compares.
    c.ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server_->port()));
    // Headers are added only when given. An empty origin sends no Origin header at all, which the
    // server accepts, as the noOrigin client shows.
    c.ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& r) {
      if (!cookie.empty()) r.set(http::field::cookie, cookie);
      if (!origin.empty()) r.set(http::field::origin, origin);
    }));
    websocket::response_type res;
    beast::error_code ec;
    c.ws.handshake(res, host_, "/bridge", ec);
    // Raised above the server's own 64 MiB frame limit, so the client never refuses a frame first
    // and only the server's limits are under test.
    c.ws.read_message_max(kMaxFrameBytes * 2);
    return res.result_int();
  }

  // Must match what sessionCookie("t0k3n") sets, which the first test compares against Set-Cookie.
  std::string cookie() const { return "talvoro_session=t0k3n"; }

  // Writes `request` as raw bytes, in pieces of `piece` bytes, and returns what the server
  // answered before closing; "" when it closed without an answer.
  std::string raw(const std::string& request, std::size_t piece = 1 << 20) {
    net::io_context ioc;
    tcp::socket sock(ioc);
    sock.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server_->port()));
    beast::error_code ec;
    // Stops at the first write error, which happens when the server answers and closes before the
    // whole request is sent.
    for (std::size_t at = 0; at < request.size() && !ec; at += piece)
      net::write(sock, net::buffer(request.substr(at, piece)), ec);
    sock.shutdown(tcp::socket::shutdown_send, ec);
    std::string got;
    char buf[4096];
    for (;;) {
      // read_some sets an end-of-file error once the server closes, which ends the loop.
      const std::size_t n = sock.read_some(net::buffer(buf), ec);
      if (ec) break;
      got.append(buf, n);
    }
    return got;
  }
  // The status line up to the first CR, e.g. "HTTP/1.1 200 OK". It is the whole answer if there is
  // no CR, and "" when nothing came back.
  std::string status(const std::string& answer) { return answer.substr(0, answer.find('\r')); }

  // What the stream route accepted, in order; any thread may wait for the next.
  struct Streams {
    std::mutex mu;
    std::condition_variable added;
    std::deque<std::shared_ptr<OutputStream>> queue;
    void push(std::shared_ptr<OutputStream> s) {
      std::lock_guard lock(mu);
      queue.push_back(std::move(s));
      added.notify_all();
    }
    std::shared_ptr<OutputStream> next() {
      std::unique_lock lock(mu);
      // Gives up after 10 s and returns null, so a test fails at ASSERT_TRUE(out) instead of
      // hanging.
      if (!added.wait_for(lock, std::chrono::seconds(10), [&] { return !queue.empty(); }))
        return nullptr;
      auto s = queue.front();
      queue.pop_front();
      return s;
    }
  };

  // Declared first, so it is destroyed last among these members.
  std::unique_ptr<Server> server_;
  std::string host_;
  Streams streams_;
  // Set once by the test that needs Wait answered. A second set_value would throw.
  std::promise<void> release_;
  // Members initialize in declaration order, so release_ already exists when its future is taken
  // here.
  std::shared_future<void> gate_ = release_.get_future().share();
};

// A token in the query is exchanged for the session cookie with a 303 back to "/". After that, the
// cookie alone opens the page, which is marked no-store.
TEST_F(ServerTest, TokenExchangeThenCookieOpensThePage) {
  auto first = get("/?token=t0k3n", host_);
  EXPECT_EQ(first.result_int(), 303u);
  EXPECT_EQ(first[http::field::location], "/");
  EXPECT_EQ(first[http::field::set_cookie], sessionCookie("t0k3n"));

  auto page = get("/", host_, cookie());
  EXPECT_EQ(page.result_int(), 200u);
  EXPECT_EQ(page.body(), "<html>page</html>");
  EXPECT_EQ(page[http::field::content_type], "text/html; charset=utf-8");
  EXPECT_EQ(page[http::field::cache_control], "no-store");

  // Files under /assets/ are named after their content: the engine may keep them.
  auto script =
      get("/assets/main.js", "localhost:" + std::to_string(server_->port()), "", "Bearer t0k3n");
  EXPECT_EQ(script.result_int(), 200u);
  EXPECT_EQ(script[http::field::cache_control], "public, max-age=31536000, immutable");
  EXPECT_EQ(get("/probe?x=1", host_, cookie()).body(), "probe x=1");
  // With a valid cookie, an unknown path is 404, not 401.
  EXPECT_EQ(get("/missing", host_, cookie()).result_int(), 404u);
}

// One 700000-byte file through GET, HEAD, a conditional GET, ranges, a wrong method and a missing
// cookie. Then three paths that are not readable regular files.
TEST_F(ServerTest, FileRoutesServeTheFileAsAStaticFileServer) {
  const test::TempFolder folder("server-file");
  const auto dir = folder.path();
  // A directory whose name looks like an image, refused further down.
  std::filesystem::create_directories(dir / "folder.png");
  const auto path = dir / "a.png";
  std::string bytes;
  // Byte i*7 truncated to char walks through every byte value, so any byte the server alters shows
  // up. 700000 bytes take several reads.
  for (int i = 0; i < 700000; ++i)  // several reads' worth
    bytes += static_cast<char>(i * 7);
  std::ofstream(path, std::ios::binary) << bytes;
  const std::string target = "/file?" + path.string();
  using Headers = std::vector<std::pair<http::field, std::string>>;
  auto res = get(target, host_, cookie());
  EXPECT_EQ(res.result_int(), 200u);
  // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not print 700000 bytes.
  EXPECT_TRUE(res.body() == bytes);
  EXPECT_EQ(res[http::field::content_type], "image/png");
  EXPECT_EQ(res[http::field::cache_control], "no-cache");
  EXPECT_EQ(res[http::field::accept_ranges], "bytes");
  // Reused verbatim as If-Modified-Since below, which must then answer 304 with no body.
  const std::string modified(res[http::field::last_modified]);
  EXPECT_TRUE(modified.ends_with(" GMT")) << modified;

  auto head = send(http::verb::head, target, host_, Headers{{http::field::cookie, cookie()}});
  EXPECT_EQ(head.result_int(), 200u);
  // HEAD reports the full length of 700000 but sends no body.
  EXPECT_EQ(head[http::field::content_length], std::to_string(bytes.size()));
  EXPECT_TRUE(head.body().empty());

  auto same =
      send(http::verb::get, target, host_,
           Headers{{http::field::cookie, cookie()}, {http::field::if_modified_since, modified}});
  EXPECT_EQ(same.result_int(), 304u);
  EXPECT_TRUE(same.body().empty());

  // The open range "bytes=300000-" runs to the last byte, 700000 - 1 = 699999, so the answer is
  // 206 with the final 400000 bytes.
  auto part = send(http::verb::get, target, host_,
                   Headers{{http::field::cookie, cookie()}, {http::field::range, "bytes=300000-"}});
  EXPECT_EQ(part.result_int(), 206u);
  EXPECT_EQ(part[http::field::content_range], "bytes 300000-699999/700000");
  EXPECT_TRUE(part.body() == bytes.substr(300000));
  auto past = send(http::verb::get, target, host_,
                   Headers{{http::field::cookie, cookie()}, {http::field::range, "bytes=700000-"}});
  EXPECT_EQ(past.result_int(), 416u);
  EXPECT_EQ(past[http::field::content_range], "bytes */700000");

  // The file route answers GET and HEAD but refuses POST with 405. Without the cookie, it is 401.
  EXPECT_EQ(
      send(http::verb::post, target, host_, Headers{{http::field::cookie, cookie()}}).result_int(),
      405u);
  EXPECT_EQ(get(target, host_).result_int(), 401u);

  // A pipe where the file was expected is refused at once, and the server goes on serving.
  const platform::TestFifo fifo((dir / "pipe.png").string());
  for (const auto& gone : {fifo.path, (dir / "folder.png").string(), (dir / "none.png").string()}) {
    EXPECT_TRUE(platform::finishesPromptly(fifo, [&] {
      auto refused = get("/file?" + gone, host_, cookie());
      EXPECT_EQ(refused.result_int(), 404u) << gone;
      EXPECT_EQ(refused.body(), "404 page not found");
    }));
  }
  // After the refusals the server still answers the page.
  EXPECT_EQ(get("/", host_, cookie()).result_int(), 200u);
}

// No token, a wrong token or an empty token gives 401. A foreign Host gives 403, even with a valid
// cookie or token. An authenticated GET of /bridge without upgrade headers gives 400.
TEST_F(ServerTest, RefusesWithoutTokenOrWithForeignHost) {
  struct Case {
    std::string target, host, cookie;
    unsigned status;
  } cases[] = {
      {"/", host_, "", 401},
      {"/?token=wrong", host_, "", 401},
      {"/?token=", host_, "", 401},
      {"/assets/main.js", host_, "talvoro_session=wrong", 401},
      {"/probe", host_, "", 401},
      {"/", "evil.example:80", cookie(), 403},
      {"/?token=t0k3n", "evil.example", "", 403},
      {"/bridge", host_, cookie(), 400},
  };
  // Each case goes over its own connection, through get.
  for (const auto& c : cases)
    EXPECT_EQ(get(c.target, c.host, c.cookie).result_int(), c.status) << c.target << " " << c.host;
  // A refused request left the server serving.
  EXPECT_EQ(get("/", host_, cookie()).result_int(), 200u);
}

// The stream route is behind the same checks: 401, then 403 for a foreign host or a Sec-Fetch-Site
// other than same-origin, then 405 for HEAD. Only the last case reaches the route, which itself
// answers 404 for id=b.
TEST_F(ServerTest, StreamRoutesCheckTheRequestLikeEveryOther) {
  struct Case {
    http::verb method;
    std::string target, host, site;
    bool withCookie;
    unsigned status;
  } cases[] = {
      {http::verb::get, "/stream?id=a", host_, "", false, 401},
      {http::verb::get, "/stream?id=a", "evil.example", "", true, 403},
      {http::verb::get, "/stream?id=a", host_, "cross-site", true, 403},
      {http::verb::get, "/stream?id=a", host_, "same-site", true, 403},
      {http::verb::head, "/stream?id=a", host_, "", true, 405},
      {http::verb::get, "/stream?id=b", host_, "same-origin", true, 404},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sendWithSite(c.method, c.target, c.host, c.withCookie, c.site).result_int(), c.status)
        << c.target << " " << c.host << " " << c.site;
  }
  // None of them reached the route.
  std::lock_guard lock(streams_.mu);
  EXPECT_TRUE(streams_.queue.empty());
}

TEST_F(ServerTest, AStreamCarriesWhatIsWrittenUntilItsOwnerFinishes) {
  // The writer waits until the route hands over the stream. Meanwhile the main thread's request
  // blocks until finish ends the chunked body.
  std::thread writer([&] {
    auto out = streams_.next();
    ASSERT_TRUE(out);
    // Written before the head has gone out as well as after.
    EXPECT_TRUE(out->write("hello "));
    EXPECT_TRUE(out->write(std::string(300000, 'x')));
    // The length of 6 is given explicitly because the leading NUL would otherwise end the string
    // at its first byte.
    EXPECT_TRUE(out->write(std::string("\x00\xff end", 6)));
    out->finish();
  });
  auto res = sendWithSite(http::verb::get, "/stream?id=a", host_, true, "same-origin");
  // Joined after the read, which only completes once the writer has called finish.
  writer.join();
  EXPECT_EQ(res.result_int(), 200u);
  EXPECT_EQ(res[http::field::transfer_encoding], "chunked");
  EXPECT_EQ(res[http::field::content_type], "application/octet-stream");
  const std::string want = "hello " + std::string(300000, 'x') + std::string("\x00\xff end", 6);
  EXPECT_EQ(res.body().size(), want.size());
  EXPECT_TRUE(res.body() == want);
}

// A reader that closes its socket mid-stream must be noticed. The stream then reports closed,
// refuses writes and holds no pending bytes.
TEST_F(ServerTest, AStreamWhoseReaderLeftClosesAndHoldsNothing) {
  net::io_context ioc;
  tcp::socket sock(ioc);
  sock.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server_->port()));
  const std::string req =
      "GET /stream?id=a HTTP/1.1\r\nHost: " + host_ + "\r\nCookie: " + cookie() + "\r\n\r\n";
  net::write(sock, net::buffer(req));
  auto out = streams_.next();
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->write("first"));
  std::string head;
  char buf[4096];
  // Reads until "first" arrives, so the head and the first chunk are both in before the socket
  // closes. read_some throws here on error.
  while (head.find("first") == std::string::npos)
    head.append(buf, sock.read_some(net::buffer(buf)));
  EXPECT_TRUE(head.starts_with("HTTP/1.1 200")) << head;
  sock.close();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The server learns of the close asynchronously, so this polls for up to 10 s.
  while (out->open() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(out->open());
  EXPECT_FALSE(out->write("later"));
  EXPECT_EQ(out->pending(), 0u);
}

// Beast limits only what is unparsed in each read; the whole head must count, or a client can
// make us hold any amount of fields.
TEST_F(ServerTest, TheWholeHeadAndTheBodyAreLimited) {
  const std::string start = "GET / HTTP/1.1\r\nHost: " + host_ + "\r\n";
  std::string manyFields;
  // 2000 fields of about 11 bytes each, sent 100 bytes at a time, so no single read holds many of
  // them.
  for (int i = 0; i < 2000; ++i)
    manyFields += "X-F" + std::to_string(i) + ": v\r\n";  // ~22 KiB of small fields
  std::string unfinished;
  // Never ends with the blank line, so only a limit on the whole head can refuse it before it
  // ends.
  while (unfinished.size() < (600u << 10))
    unfinished += "X-Small: " + std::to_string(unfinished.size()) + "\r\n";
  struct Case {
    const char* what;
    std::string request;
    std::size_t piece;
    const char* status;
  } cases[] = {
      {"many small fields, few at a time", start + manyFields + "\r\n", 100,
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"an unfinished head of 600 KiB of small fields", start + unfinished, 4096,
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"a stranger's body",
       "POST / HTTP/1.1\r\nHost: " + host_ + "\r\nContent-Length: 5000\r\n\r\n" +
           std::string(5000, 'b'),
       1 << 20, "HTTP/1.1 413 Payload Too Large"},
      {"a page's body",
       "POST / HTTP/1.1\r\nHost: " + host_ + "\r\nCookie: " + cookie() +
           "\r\nContent-Length: 70000\r\n\r\n" + std::string(70000, 'b'),
       1 << 20, "HTTP/1.1 413 Payload Too Large"},
      {"a page's large cookie",
       start + "Cookie: other=" + std::string(12000, 'c') + "; " + cookie() +
           "\r\nConnection: close\r\n\r\n",
       100, "HTTP/1.1 200 OK"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(status(raw(c.request, c.piece)), c.status) << c.what;
  // After all of these, the server still answers the page.
  EXPECT_EQ(get("/", host_, cookie()).result_int(), 200u);
}

// A duplicated Host or Origin is a 400, even when one copy matches. A single same-origin Origin
// upgrades with 101.
TEST_F(ServerTest, TwoHostOrOriginHeadersAreRefused) {
  const std::string start =
      "GET / HTTP/1.1\r\nHost: " + host_ + "\r\nCookie: " + cookie() + "\r\nConnection: close\r\n";
  const std::string upgrade = "GET /bridge HTTP/1.1\r\nHost: " + host_ + "\r\nCookie: " + cookie() +
                              "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                              "Sec-WebSocket-Version: 13\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  // An Origin equal to the server's own host, as a page served from it would send.
  const std::string self = "Origin: http://" + host_ + "\r\n";
  EXPECT_EQ(status(raw(start + "\r\n")), "HTTP/1.1 200 OK");
  EXPECT_EQ(status(raw(start + "Host: evil.example\r\n\r\n")), "HTTP/1.1 400 Bad Request");
  EXPECT_EQ(status(raw(upgrade + self + "\r\n")), "HTTP/1.1 101 Switching Protocols");
  EXPECT_EQ(status(raw(upgrade + self + "Origin: http://evil.example\r\n\r\n")),
            "HTTP/1.1 400 Bad Request");
}

// A stranger that was refused cannot keep its connection for another try.
TEST_F(ServerTest, ARefusedStrangerIsDisconnected) {
  // Two unauthenticated requests pipelined in one write. Searching for "HTTP/1.1" from offset 1
  // skips the first status line, so npos proves only one answer came back.
  const std::string twice = "GET / HTTP/1.1\r\nHost: " + host_ + "\r\n\r\n";
  const std::string answer = raw(twice + twice);
  EXPECT_EQ(status(answer), "HTTP/1.1 401 Unauthorized");
  EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << answer;
}

// An upgrade without the cookie gives 401, and a foreign Origin gives 403. The same Origin or no
// Origin upgrades. A call frame {"id","op","args"} is answered by {"id","result"}.
TEST_F(ServerTest, WebSocketUpgradeChecksTokenAndOrigin) {
  Client noAuth, foreign, sameOrigin, noOrigin;
  EXPECT_EQ(connect(noAuth, ""), 401u);
  EXPECT_EQ(connect(foreign, cookie(), "http://evil.example"), 403u);
  EXPECT_EQ(connect(sameOrigin, cookie(), "http://" + host_), 101u);
  EXPECT_EQ(connect(noOrigin, cookie()), 101u);
  EXPECT_EQ(bj::serialize(sameOrigin.roundTrip(R"({"id":1,"op":"Echo","args":[1]})")),
            R"({"id":1,"result":[1]})");
}

TEST_F(ServerTest, BadFramesAreAnsweredAndTheConnectionStays) {
  Client c;
  ASSERT_EQ(connect(c, cookie()), 101u);
  // Unparsable JSON gets an error answer starting "invalid request:". There is no id to echo, so
  // only the "error" field is read.
  EXPECT_TRUE(std::string_view(c.roundTrip("{oops").at("error").as_string())
                  .starts_with("invalid request:"));
  EXPECT_EQ(bj::serialize(c.roundTrip(R"({"id":2,"op":"Nope","args":[]})")),
            R"({"id":2,"error":"unknown operation \"Nope\""})");
  EXPECT_EQ(bj::serialize(c.roundTrip(R"({"id":3,"op":"Echo","args":["still here"]})")),
            R"({"id":3,"result":["still here"]})");
}

// The client checks text frames as a browser does: one that is not UTF-8 ends the connection.
TEST_F(ServerTest, BytesThatAreNotUtf8KeepTheConnection) {
  Client c;
  ASSERT_EQ(connect(c, cookie()), 101u);
  // Waits for the server to count the page, so the broadcast below is not sent before this
  // connection is registered.
  for (int i = 0; i < 100 && server_->connectedPages() < 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The byte that is not UTF-8 comes back replaced by the three bytes the test compares. The
  // client, which checks text frames, keeps the connection.
  EXPECT_EQ(c.roundTrip(R"({"id":1,"op":"Latin1","args":[]})").at("result").as_string(),
            "caf\xEF\xBF\xBD");
  server_->broadcast("run:event", bj::array{"\xFF\xFE"});
  // Each of the two bad bytes in an event argument is replaced the same way.
  EXPECT_EQ(c.next().at("args").at(0).as_string(), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(bj::serialize(c.roundTrip(R"({"id":2,"op":"Echo","args":[]})")),
            R"({"id":2,"result":[]})");
}

TEST_F(ServerTest, OversizedFrameEndsOnlyThatConnection) {
  Client big, other;
  ASSERT_EQ(connect(big, cookie()), 101u);
  ASSERT_EQ(connect(other, cookie()), 101u);
  // The wrapper around kMaxFrameBytes of payload pushes the frame just past the server's limit.
  std::string frame = R"({"id":1,"op":"Echo","args":[")";
  frame.append(kMaxFrameBytes, 'x');
  frame += "\"]}";
  beast::error_code ec;
  // Errors from the write are ignored, since the server may close while the frame is still going
  // out.
  big.ws.write(net::buffer(frame), ec);
  beast::flat_buffer buf;
  big.ws.read(buf, ec);
  EXPECT_TRUE(ec);  // closed by the server
  // The close code too_big, and the second connection still answers.
  EXPECT_EQ(big.ws.reason().code, websocket::close_code::too_big);
  EXPECT_EQ(bj::serialize(other.roundTrip(R"({"id":4,"op":"Echo","args":[]})")),
            R"({"id":4,"result":[]})");
}

TEST_F(ServerTest, SlowCallDoesNotHoldUpOthersAndEventsReachEveryPage) {
  Client a, b;
  ASSERT_EQ(connect(a, cookie()), 101u);
  ASSERT_EQ(connect(b, cookie()), 101u);
  // The Wait call blocks on gate_, yet the later Echo on the same connection is answered first.
  // Calls not in orderedOps overtake one another.
  a.ws.write(net::buffer(std::string(R"({"id":1,"op":"Wait","args":[]})")));
  EXPECT_EQ(bj::serialize(a.roundTrip(R"({"id":2,"op":"Echo","args":[]})")),
            R"({"id":2,"result":[]})");
  release_.set_value();
  EXPECT_EQ(bj::serialize(a.next()), R"({"id":1,"result":"waited"})");

  // Waits until both pages are registered, so the broadcast reaches both.
  for (int i = 0; i < 100 && server_->connectedPages() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  server_->broadcast("lsp:log", bj::array{"go", "hello"});
  const char* want = R"({"event":"lsp:log","args":["go","hello"]})";
  EXPECT_EQ(bj::serialize(a.next()), want);
  EXPECT_EQ(bj::serialize(b.next()), want);
}

// Producers of output (terminals) pause on this figure, so it must rise while a page does not
// read and fall back to nothing once it has read everything.
TEST_F(ServerTest, UnsentBytesFollowWhatAPageHasNotRead) {
  Client slow;
  ASSERT_EQ(connect(slow, cookie()), 101u);
  for (int i = 0; i < 100 && server_->connectedPages() < 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string chunk(64 * 1024, 'x');
  // 400 × 64 KiB = 25 MiB. That is under the 48 MiB limit, so the slow page stays connected while
  // its queue grows.
  constexpr int kEvents = 400;  // 25 MiB: more than the socket buffers take
  for (int i = 0; i < kEvents; ++i)
    server_->broadcast("term:data", bj::array{bj::value(chunk)});
  // Gives the server time to fill the socket buffers and queue the rest before pendings are
  // sampled.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_GT(server_->maxPendingBytes(), 1u << 20);
  for (int i = 0; i < kEvents; ++i)
    ASSERT_EQ(slow.next().at("args").at(0).as_string().size(), chunk.size());
  // Pending bytes drop asynchronously after the last frame is read, so this polls up to about 1 s
  // for zero.
  for (int i = 0; i < 100 && server_->maxPendingBytes() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(server_->maxPendingBytes(), 0u);
}

// A page that never reads gets its connection closed, with the reason, once its unsent
// answers pass the limit; the server holds no more than that for it.
TEST_F(ServerTest, APageThatDoesNotReadIsClosedWithAReason) {
  Client idle, other;
  ASSERT_EQ(connect(idle, cookie()), 101u);
  ASSERT_EQ(connect(other, cookie()), 101u);
  for (int i = 0; i < 100 && server_->connectedPages() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // 40 × 4 MiB = 160 MiB of answers that the page never reads.
  for (int i = 0; i < 40; ++i)  // 160 MiB of answers against a limit of 48 MiB
    idle.ws.write(net::buffer(R"({"id":)" + std::to_string(i) + R"(,"op":"Big","args":[]})"));
  std::size_t most = 0;
  // Samples the peak every 10 ms for up to 30 s, until the idle page is dropped and one page
  // remains.
  for (int i = 0; i < 3000 && server_->connectedPages() > 1; ++i) {
    most = std::max(most, server_->maxPendingBytes());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(server_->connectedPages(), 1u);
  // The peak may pass 48 MiB only by 8 MiB, two Big answers.
  EXPECT_LE(most, (48u << 20) + (8u << 20));
  EXPECT_EQ(bj::serialize(other.roundTrip(R"({"id":1,"op":"Echo","args":[]})")),
            R"({"id":1,"result":[]})");
  // Reading now, the page gets what was under way, then the close and its reason.
  beast::error_code ec;
  int answers = 0;
  // Clears the buffer for each frame and stops at the first error, which should be the close sent
  // by the server.
  for (beast::flat_buffer buf; !ec; buf.clear()) {
    idle.ws.read(buf, ec);
    if (!ec) ++answers;
  }
  EXPECT_EQ(ec, websocket::error::closed) << ec.message();
  // Fewer than 40 answers, because the calls left over when the queue passed the limit were never
  // sent.
  EXPECT_LT(answers, 40);
  EXPECT_EQ(idle.ws.reason().code, websocket::close_code::policy_error);
  EXPECT_EQ(std::string(idle.ws.reason().reason.data(), idle.ws.reason().reason.size()),
            "more than 48 MiB unsent: the page is not reading");
}

// Two links with image names, one to a text file and one to an image. The route check runs on the
// resolved target, so only the link to real.png is served.
TEST_F(ServerTest, ALinkIsServedOnlyWhenItsTargetPassesTheRouteCheck) {
  const test::TempFolder folder("server-link");
  const auto dir = folder.path();
  std::ofstream(dir / "secret.txt") << "not an image";
  std::ofstream(dir / "real.png") << "png bytes";
  std::filesystem::create_symlink(dir / "secret.txt", dir / "text.png");
  std::filesystem::create_symlink(dir / "real.png", dir / "image.png");
  EXPECT_EQ(get("/png?" + (dir / "text.png").string(), host_, cookie()).result_int(), 404u);
  auto image = get("/png?" + (dir / "image.png").string(), host_, cookie());
  EXPECT_EQ(image.result_int(), 200u);
  EXPECT_EQ(image.body(), "png bytes");
}

// Run by the next test in a child that may hold only 64 descriptors; serves until its input ends.
TEST(ServerLimits, FewDescriptorsChild) {
  // Skipped unless the parent test set this variable, so a normal run does not block reading
  // stdin.
  if (std::getenv("TALVORO_BRIDGE_FEW_DESCRIPTORS") == nullptr)
    GTEST_SKIP() << "runs only as the child of ServerLimits.OutOfDescriptorsKeepsServingThePage";
  ServerOptions o;
  o.token = "t0k3n";
  o.assets = [](std::string_view path) { return findAsset(kAssets, path); };
  auto server = Server::start(std::move(o));
  ASSERT_TRUE(server) << server.error().text;
  // The parent scans the child's output for this line. It is flushed at once because stdout is a
  // pipe here.
  std::printf("port %u\n", static_cast<unsigned>((*server)->port()));
  std::fflush(stdout);
  std::string line;
  // Returns when the parent closes the child's input. The server is then destroyed, and the child
  // exits through gtest.
  std::getline(std::cin, line);
}

// Processor time the process has used, in clock ticks.
long cpuTicks(long pid) {
  // In /proc/<pid>/stat the command name sits in parentheses and may contain spaces or ')', so
  // parsing starts two characters past the last ')'. That first token is field 3, the state.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  // Fields 14 and 15 are user and system time. The loop counts from 3 to keep proc(5)'s numbering
  // and stops after 15.
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::stol(field);  // user and system time
  return ticks;
}

TEST(ServerLimits, OutOfDescriptorsKeepsServingThePage) {
  // The child is this same test binary. The shell lowers the descriptor limit to 64 and then execs
  // it, with $0 set to self.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  auto child = platform::Process::start(
      {.program = "/bin/sh",
       .args = {"-c", "ulimit -n 64 && exec \"$0\" --gtest_filter=ServerLimits.FewDescriptorsChild",
                self},
       .env = {"TALVORO_BRIDGE_FEW_DESCRIPTORS=1"},
       .in = platform::Stdio::pipe});
  ASSERT_TRUE(child) << child.error().text;
  std::string out;
  char buf[256];
  // The test runner's own lines come first.
  auto portLine = [&] { return out.find("port "); };
  // Reads until the "port " line is complete with its newline. End of output, or a failed read,
  // fails with everything read so far.
  while (portLine() == std::string::npos || out.find('\n', portLine()) == std::string::npos) {
    auto n = child->output().read(buf);
    ASSERT_TRUE(n && *n > 0) << out;
    out.append(buf, *n);
  }
  // +5 skips "port ", and stoi stops at the newline.
  const auto port = static_cast<std::uint16_t>(std::stoi(out.substr(portLine() + 5)));

  // Idle connections that never send a request use up the child's descriptors.
  net::io_context ioc;
  std::vector<tcp::socket> idle;
  // 100 connections that never send anything, more than the child's 64 descriptors can hold.
  for (int i = 0; i < 100; ++i) {
    idle.emplace_back(ioc);
    idle.back().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long before = cpuTicks(child->pid());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // Fewer than 30 ticks of processor time in one second shows the child is not looping on failed
  // accepts while out of descriptors.
  EXPECT_LT(cpuTicks(child->pid()) - before, 30) << "the child spins while out of descriptors";

  // The page still gets its answer, well before the idle connections would time out.
  beast::tcp_stream stream(ioc);
  stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  // Eight seconds, well under the idle connections' timeout, so an answer here must come while
  // they are still held.
  stream.expires_after(std::chrono::seconds(8));
  http::request<http::empty_body> req(http::verb::get, "/", 11);
  req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  req.set(http::field::cookie, "talvoro_session=t0k3n");
  beast::error_code ec;
  http::async_write(stream, req, [&](beast::error_code e, std::size_t) { ec = e; });
  ioc.run();
  // run returned once the write finished, so the context must be restarted before it can run the
  // read.
  ioc.restart();
  ASSERT_FALSE(ec) << ec.message();
  beast::flat_buffer readBuf;
  http::response<http::string_body> res;
  http::async_read(stream, readBuf, res, [&](beast::error_code e, std::size_t) { ec = e; });
  ioc.run();
  EXPECT_FALSE(ec) << ec.message();
  EXPECT_EQ(res.result_int(), 200u);

  // Closing the child's input ends its getline. It must then exit with success.
  child->input().close();
  auto status = child->wait();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success()) << status->text();
}

}  // namespace
}  // namespace tv::bridge
