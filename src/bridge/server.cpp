#include "bridge/server.hpp"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/url.hpp"
#include "bridge/access.hpp"
#include "bridge/assets.hpp"
#include "bridge/call_pool.hpp"
#include "bridge/frames.hpp"
#include "bridge/static_file.hpp"
#include "platform/files.hpp"
#include "platform/memory.hpp"

namespace tv::bridge {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

class WsSession;
class HttpSession;
class ChunkedOutput;

struct Server::Impl {
  ServerOptions opts;
  net::io_context ioc{1};
  tcp::acceptor acceptor{ioc};
  net::steady_timer acceptRetry{ioc};
  // Connections that have not yet shown the token. Touched on the I/O thread only.
  std::vector<std::weak_ptr<HttpSession>> strangers;
  std::uint16_t port = 0;
  CallPool pool;
  std::thread ioThread;
  mutable std::mutex sessionsMu;
  std::vector<std::weak_ptr<WsSession>> sessions;
  std::vector<std::weak_ptr<ChunkedOutput>> streams;  // guarded by sessionsMu
  std::atomic<bool> stopped{false};
  // Freed memory is handed back to the system a little after a burst of it; I/O thread only.
  net::steady_timer trimTimer{ioc};
  std::size_t releasedBytes = 0;
  bool trimPending = false;

  void accept();
  void released(std::size_t bytes);
  void dropIdleStrangers();
  void addSession(const std::shared_ptr<WsSession>& s);
  void removeSession(const WsSession* s);
  void addStream(const std::shared_ptr<ChunkedOutput>& s);
};

namespace {

constexpr auto kHttpIdle = std::chrono::seconds(60);
// A connection has this long to send a request with the token; until then it holds a
// descriptor for someone who may not be the page.
constexpr auto kFirstRequestLimit = std::chrono::seconds(10);
// How long accepting pauses when the process has no descriptor left for a new connection.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
// How long a page that stopped reading gets to take the close frame before its socket goes.
constexpr auto kCloseLimit = std::chrono::seconds(5);
// Frames at least this large are worth handing back to the system once sent.
constexpr std::size_t kLargeFrameBytes = 64 * 1024;
constexpr std::size_t kTrimAfterBytes = 4u << 20;
constexpr auto kTrimDelay = std::chrono::seconds(1);
constexpr auto kTrimSettle = std::chrono::seconds(5);

// What one request may take. Beast applies its header limit only to the part of each read
// still unparsed, so a head of many small fields passes any limit: the whole head is counted
// here as it is parsed. Until a connection has shown the token it may be anyone's, and gets
// little. The page sends no bodies; the limit only bounds what a client may make us hold.
struct RequestLimits {
  std::size_t head;
  std::size_t body;
};
constexpr RequestLimits kStrangerLimits{16 * 1024, 4 * 1024};
constexpr RequestLimits kPageLimits{64 * 1024, 64 * 1024};

template <class Body>
void setCommonHeaders(http::response<Body>& res, unsigned status, std::string_view type,
                      bool keepAlive) {
  res.result(status);
  res.set(http::field::server, "talvoro");
  res.set(http::field::content_type, type);
  res.set(http::field::cache_control, "no-store");
  res.set("X-Content-Type-Options", "nosniff");
  res.keep_alive(keepAlive);
}

}  // namespace

class WsSession : public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(tcp::socket socket, Server::Impl& server) : ws_(std::move(socket)), server_(server) {}

  void accept(http::request<http::string_body> req) {
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout t{};
    t.handshake_timeout = std::chrono::seconds(30);
    t.idle_timeout = websocket::stream_base::none();
    t.keep_alive_pings = false;
    ws_.set_option(t);
    ws_.read_message_max(kMaxFrameBytes);
    ws_.auto_fragment(false);
    ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      self->server_.addSession(self);
      self->read();
    });
  }

  // Queues a text frame; may be called from any thread.
  void send(std::string frame) {
    // Past the limit the frame is dropped here, on the thread that made it, so that answers
    // made for a page that does not read never pile up on the way to its queue either.
    const std::size_t before = pending_.fetch_add(frame.size());
    if (before > 0 && before + frame.size() > server_.opts.sendQueueLimit) {
      pending_ -= frame.size();
      net::post(ws_.get_executor(), [self = shared_from_this(), size = frame.size()] {
        self->server_.released(size);
        if (!self->closing_) self->overflow();
      });
      return;
    }
    net::post(ws_.get_executor(), [self = shared_from_this(), f = std::move(frame)]() mutable {
      self->enqueue(std::move(f));
    });
  }

  void close() {
    net::post(ws_.get_executor(), [self = shared_from_this()] {
      beast::error_code ec;
      beast::get_lowest_layer(self->ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
      beast::get_lowest_layer(self->ws_).socket().close(ec);
    });
  }

  std::size_t pending() const { return pending_; }

 private:
  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) {
        // An over-long frame ends only this connection; the reason goes out with the close.
        self->server_.removeSession(self.get());
        return;
      }
      std::string text = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      if (self->buffer_.capacity() >= kLargeFrameBytes) {
        self->server_.released(self->buffer_.capacity());
        self->buffer_.shrink_to_fit();
      }
      self->dispatch(std::move(text));
      self->read();
    });
  }

  void dispatch(std::string text) {
    if (server_.stopped || closing_) return;
    if (!server_.opts.orderedOps.empty()) {
      auto head = peekCall(text);
      if (head && server_.opts.orderedOps.contains(head->op))
        return queueInLane(head->op + '\n' + head->firstArg.value_or(""), std::move(text));
    }
    server_.pool.run([self = shared_from_this(), text = std::move(text)] {
      self->send(answerFrame(text, self->server_.opts.dispatch));
    });
  }

  // On the I/O thread, so a lane's calls are queued in the order the page sent them.
  void queueInLane(std::string lane, std::string text) {
    {
      std::lock_guard lock(lanesMu_);
      auto& calls = lanes_[lane];
      calls.push_back(std::move(text));
      if (calls.size() > 1) return;  // the lane's runner takes it in turn
    }
    server_.pool.run([self = shared_from_this(), lane = std::move(lane)] { self->runLane(lane); });
  }

  // Runs a lane's calls one after another until it is empty. The call at the front stays
  // there while it runs, which tells queueInLane that the lane has a runner.
  void runLane(const std::string& lane) {
    std::unique_lock lock(lanesMu_);
    for (auto it = lanes_.find(lane);;) {
      const std::string text = std::move(it->second.front());
      lock.unlock();
      send(answerFrame(text, server_.opts.dispatch));
      lock.lock();
      it = lanes_.find(lane);
      it->second.pop_front();
      if (it->second.empty()) {
        lanes_.erase(it);
        return;
      }
    }
  }

  // On the I/O thread. A page that does not read would otherwise make us hold every answer
  // and event for it, without end.
  void enqueue(std::string frame) {
    if (closing_) {
      pending_ -= frame.size();
      server_.released(frame.size());
      return;
    }
    if (!queue_.empty() && queuedBytes_ + frame.size() > server_.opts.sendQueueLimit) {
      pending_ -= frame.size();
      return overflow();
    }
    queuedBytes_ += frame.size();
    queue_.push_back(std::move(frame));
    if (!writing_) writeNext();
  }

  void overflow() {
    closing_ = true;
    server_.removeSession(this);
    // The frame being written stays: a frame cannot be cut short.
    std::size_t dropped = 0;
    while (queue_.size() > 1) {
      dropped += queue_.back().size();
      queue_.pop_back();
    }
    queuedBytes_ -= dropped;
    pending_ -= dropped;
    server_.released(dropped);
    const std::string reason = "more than " + std::to_string(server_.opts.sendQueueLimit >> 20) +
                               " MiB unsent: the " + "page is not reading";
    closeDeadline_.expires_after(kCloseLimit);
    closeDeadline_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) beast::get_lowest_layer(self->ws_).close();
    });
    ws_.async_close(
        websocket::close_reason(websocket::close_code::policy_error, reason),
        [self = shared_from_this()](beast::error_code) { self->closeDeadline_.cancel(); });
  }

  void writeNext() {
    writing_ = true;
    ws_.text(true);
    ws_.async_write(net::buffer(queue_.front()),
                    [self = shared_from_this()](beast::error_code ec, std::size_t) {
                      const std::size_t size = self->queue_.front().size();
                      self->pending_ -= size;
                      self->queuedBytes_ -= size;
                      self->queue_.pop_front();
                      if (size >= kLargeFrameBytes) self->server_.released(size);
                      if (ec) {
                        for (const auto& f : self->queue_)
                          self->pending_ -= f.size();
                        self->queue_.clear();
                        self->queuedBytes_ = 0;
                        self->writing_ = false;
                        return;
                      }
                      if (self->queue_.empty()) {
                        self->writing_ = false;
                        return;
                      }
                      self->writeNext();
                    });
  }

  websocket::stream<beast::tcp_stream> ws_;
  Server::Impl& server_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  std::size_t queuedBytes_ = 0;  // in queue_; I/O thread only
  bool writing_ = false;
  bool closing_ = false;  // closed for not reading; I/O thread only
  net::steady_timer closeDeadline_{ws_.get_executor()};
  std::atomic<std::size_t> pending_{0};  // queued, and posted to be queued
  std::mutex lanesMu_;
  // Calls of the ordered operations, by operation and first argument, the running one first.
  std::map<std::string, std::deque<std::string>> lanes_;  // guarded by lanesMu_
};

// A streamed route's response: a chunked body that stays open while its owner writes to it.
// The connection is its own from the head on; it reads nothing more, only notices when the
// reader goes away.
class ChunkedOutput : public OutputStream, public std::enable_shared_from_this<ChunkedOutput> {
 public:
  explicit ChunkedOutput(net::any_io_executor ex) : ex_(std::move(ex)) {}

  bool write(std::string bytes) override {
    if (bytes.empty()) return open();
    std::lock_guard lock(mu_);
    if (!open_) return false;
    pending_ += bytes.size();
    net::post(ex_, [self = shared_from_this(), b = std::move(bytes)]() mutable {
      self->enqueue(std::move(b));
    });
    return true;
  }

  void finish() override {
    std::lock_guard lock(mu_);
    if (!open_) return;
    net::post(ex_, [self = shared_from_this()] {
      self->finishing_ = true;
      if (self->started_ && !self->writing_) self->next();
    });
  }

  std::size_t pending() const override { return pending_; }
  bool open() const override {
    std::lock_guard lock(mu_);
    return open_;
  }

  // On the I/O thread: the route accepted; the head goes out, then what was queued.
  void start(tcp::socket socket) {
    socket_.emplace(std::move(socket));
    auto head = std::make_shared<http::response<http::empty_body>>();
    setCommonHeaders(*head, 200, "application/octet-stream", false);
    head->chunked(true);
    auto sr = std::make_shared<http::response_serializer<http::empty_body>>(*head);
    http::async_write_header(
        *socket_, *sr, [self = shared_from_this(), head, sr](beast::error_code ec, std::size_t) {
          if (ec) return self->end();
          self->started_ = true;
          self->watchReader();
          if (!self->writing_) self->next();
        });
  }

  // The route refused, or the server stops: nothing more is queued, and the socket goes
  // while its I/O context is still there.
  void detach() {
    {
      std::lock_guard lock(mu_);
      open_ = false;
    }
    beast::error_code ec;
    if (socket_) socket_->close(ec);
    socket_.reset();
  }

 private:
  void enqueue(std::string bytes) {
    if (ended_ || !open()) {
      pending_ -= bytes.size();
      return;
    }
    queue_.push_back(std::move(bytes));
    if (started_ && !writing_) next();
  }

  void next() {
    if (ended_ || !socket_) return;
    if (!queue_.empty()) {
      writing_ = true;
      net::async_write(*socket_, http::make_chunk(net::buffer(queue_.front())),
                       [self = shared_from_this()](beast::error_code ec, std::size_t) {
                         self->writing_ = false;
                         self->pending_ -= self->queue_.front().size();
                         self->queue_.pop_front();
                         if (ec || self->ended_) return self->end();
                         self->next();
                       });
      return;
    }
    if (!finishing_) return;
    writing_ = true;
    net::async_write(*socket_, http::make_chunk_last(),
                     [self = shared_from_this()](beast::error_code, std::size_t) { self->end(); });
  }

  // The page sends nothing on this connection; a read ends only when it closes.
  void watchReader() {
    socket_->async_read_some(net::buffer(probe_),
                             [self = shared_from_this()](beast::error_code ec, std::size_t) {
                               if (ec) return self->end();
                               if (self->socket_) self->watchReader();
                             });
  }

  void end() {
    if (ended_) return;
    ended_ = true;
    {
      std::lock_guard lock(mu_);
      open_ = false;
    }
    // A chunk being written keeps its bytes until its handler runs.
    const std::size_t keep = writing_ && !queue_.empty() ? 1 : 0;
    while (queue_.size() > keep) {
      pending_ -= queue_.back().size();
      queue_.pop_back();
    }
    if (!socket_) return;
    beast::error_code ec;
    socket_->shutdown(tcp::socket::shutdown_both, ec);
    socket_->close(ec);
  }

  net::any_io_executor ex_;
  mutable std::mutex mu_;  // guards open_ and posting, so nothing is posted after detach
  bool open_ = true;
  std::atomic<std::size_t> pending_{0};
  // I/O thread only:
  std::optional<tcp::socket> socket_;
  std::deque<std::string> queue_;
  bool started_ = false;
  bool writing_ = false;
  bool finishing_ = false;
  bool ended_ = false;
  char probe_[64];
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, Server::Impl& server)
      : stream_(std::move(socket)), server_(server) {}

  void read() {
    const RequestLimits& limits = trusted_ ? kPageLimits : kStrangerLimits;
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits.head));
    parser_->body_limit(limits.body);
    // Fields are taken out of the buffer as they are parsed; it holds at most an unfinished one.
    buffer_.max_size(limits.head);
    headBytes_ = 0;
    stream_.expires_after(trusted_ ? kHttpIdle : kFirstRequestLimit);
    waiting_ = true;
    readHead();
  }

 public:
  bool trusted() const { return trusted_; }

  // Closes a connection that waits for its first request with the token. The I/O thread is
  // the only one, so this runs in line with the session's own handlers.
  void dropIfIdleStranger() {
    if (trusted_ || !waiting_) return;
    stream_.close();
  }

 private:
  void handle(http::request<http::string_body> req) {
    // With two, one part of a chain may judge by the first and another by the second.
    if (req.count(http::field::host) > 1) return sendText(req, 400, "duplicate Host header\n");
    if (req.count(http::field::origin) > 1) return sendText(req, 400, "duplicate Origin header\n");
    const std::string_view host = req[http::field::host];
    if (!hostAllowed(host, server_.port)) return sendText(req, 403, "forbidden host\n");

    const std::string_view target = req.target();
    const auto qpos = target.find('?');
    const std::string_view path = target.substr(0, qpos);
    const std::string_view query =
        qpos == std::string_view::npos ? std::string_view{} : target.substr(qpos + 1);
    const std::string& token = server_.opts.token;

    if (path == "/" && req.method() == http::verb::get) {
      if (auto given = queryParam(query, "token")) {
        if (!constantTimeEqual(*given, token)) return sendText(req, 401, "unauthorised\n");
        trusted_ = true;
        http::response<http::empty_body> res;
        setCommonHeaders(res, 303, "text/plain", req.keep_alive());
        res.set(http::field::location, "/");
        res.set(http::field::set_cookie, sessionCookie(token));
        res.prepare_payload();
        return write(std::move(res));
      }
    }
    if (!authorised(req[http::field::cookie], req[http::field::authorization], token))
      return sendText(req, 401, "unauthorised\n");
    trusted_ = true;

    if (websocket::is_upgrade(req)) {
      if (path != "/bridge") return sendText(req, 404, "not found\n");
      std::optional<std::string_view> origin;
      if (auto it = req.find(http::field::origin); it != req.end()) origin = it->value();
      if (!originAllowed(origin, host)) return sendText(req, 403, "forbidden origin\n");
      auto ws = std::make_shared<WsSession>(stream_.release_socket(), server_);
      ws->accept(std::move(req));
      return;
    }
    if (req.method() != http::verb::get && req.method() != http::verb::head)
      return sendText(req, 405, "method not allowed\n");
    if (path == "/bridge") return sendText(req, 400, "WebSocket upgrade required\n");
    if (auto stream = server_.opts.streams.find(path); stream != server_.opts.streams.end())
      return answerStream(req, stream->second, query);

    if (auto route = server_.opts.routes.find(path); route != server_.opts.routes.end())
      return answerRoute(std::make_shared<const http::request<http::string_body>>(std::move(req)),
                         route->second, std::string(query));
    auto asset = server_.opts.assets ? server_.opts.assets(path) : std::nullopt;
    if (!asset) return sendText(req, 404, "not found\n");
    http::response<http::span_body<const char>> res;
    setCommonHeaders(res, 200, contentType(asset->path), req.keep_alive());
    // The page's build names every file under /assets/ after its content, so the web engine
    // may keep them across starts; only index.html, which names them, is asked for afresh.
    if (asset->path.starts_with("/assets/"))
      res.set(http::field::cache_control, "public, max-age=31536000, immutable");
    res.body() = http::span_body<const char>::value_type(asset->data.data(), asset->data.size());
    res.prepare_payload();
    if (req.method() == http::verb::head) res.body() = {};
    write(std::move(res));
  }

  using Request = http::request<http::string_body>;

  void readHead() {
    http::async_read_some(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code ec, std::size_t parsed) {
                            self->headBytes_ += parsed;
                            if (!ec && !self->parser_->is_header_done()) {
                              const std::size_t limit =
                                  (self->trusted_ ? kPageLimits : kStrangerLimits).head;
                              if (self->headBytes_ <= limit) return self->readHead();
                              ec = http::error::header_limit;
                            }
                            if (ec) return self->readFailed(ec);
                            if (self->parser_->is_done()) return self->readDone();
                            http::async_read(self->stream_, self->buffer_, *self->parser_,
                                             [self](beast::error_code ec, std::size_t) {
                                               if (ec) return self->readFailed(ec);
                                               self->readDone();
                                             });
                          });
  }

  void readDone() {
    waiting_ = false;
    handle(parser_->release());
  }

  void readFailed(beast::error_code ec) {
    waiting_ = false;
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
      return sendText(false, 431, "request header fields too large\n");
    if (ec == http::error::body_limit) return sendText(false, 413, "request body too large\n");
    closeSocket();
  }

  void answerStream(const Request& req, const StreamRoute& route, std::string_view query) {
    if (req.method() != http::verb::get) return sendText(req, 405, "method not allowed\n");
    std::optional<std::string_view> site;
    if (auto it = req.find("Sec-Fetch-Site"); it != req.end()) site = it->value();
    if (!fetchSiteAllowed(site)) return sendText(req, 403, "forbidden fetch site\n");
    auto out = std::make_shared<ChunkedOutput>(stream_.get_executor());
    StreamAnswer a = route(query, out);
    if (a.status != 200) {
      out->detach();
      return sendText(req, a.status, a.text);
    }
    server_.addStream(out);
    server_.released(headBytes_ + buffer_.capacity());
    out->start(stream_.release_socket());
  }

  // Routes look at the disk, and a file's body is read on a worker too: a slow disk, or a
  // pipe where a file was expected, must never hold up the thread every page's I/O runs on.
  void answerRoute(std::shared_ptr<const Request> req, const Route& route, std::string query) {
    server_.pool.run([self = shared_from_this(), req, &route, query = std::move(query)] {
      HttpResponse r = route(query);
      if (!r.filePath.empty()) return self->serveFile(*req, r);
      http::response<http::string_body> res;
      setCommonHeaders(res, r.status, r.contentType, req->keep_alive());
      for (const auto& [name, value] : r.headers)
        res.set(name, value);
      res.body() = std::move(r.body);
      res.prepare_payload();
      if (req->method() == http::verb::head) res.body().clear();
      self->post([self, res = std::move(res)]() mutable { self->write(std::move(res)); });
    });
  }

  // On a worker: the standard static-file answer for the route's file.
  void serveFile(const Request& req, const HttpResponse& r) {
    auto file = platform::RegularFile::open(r.filePath);
    if (file && r.acceptOpened) {
      auto own = file->ownPath();
      if (!own || !r.acceptOpened(*own))
        file = std::unexpected(Error(r.filePath + ": not served", Errc::not_found));
    }
    if (!file) {
      const bool denied = file.error().is(Errc::permission_denied);
      return post([self = shared_from_this(), req, denied] {
        self->sendText(req, denied ? 403 : 404, denied ? "403 forbidden" : "404 page not found");
      });
    }
    const FileAnswer a = answerFile(
        file->size(), file->modTimeMs(),
        {req[http::field::if_modified_since], req[http::field::range], req[http::field::if_range]});
    http::response<http::empty_body> head;
    setCommonHeaders(head, a.status, a.status == 416 ? "text/plain; charset=utf-8" : r.contentType,
                     req.keep_alive());
    for (const auto& [name, value] : r.headers)
      head.set(name, value);
    head.set(http::field::accept_ranges, "bytes");
    head.set(http::field::last_modified, a.lastModified);
    if (!a.contentRange.empty()) head.set(http::field::content_range, a.contentRange);
    // A 304 carries no length: the page keeps the body it has.
    if (a.status != 304) head.content_length(a.length);
    auto body = std::make_shared<FileBody>(FileBody{std::move(*file), a.offset, a.length, {}});
    if (req.method() == http::verb::head || a.status == 304) body->remaining = 0;
    const bool keepAlive = req.keep_alive();
    post([self = shared_from_this(), head = std::move(head), body, keepAlive]() mutable {
      auto msg = std::make_shared<http::response<http::empty_body>>(std::move(head));
      self->stream_.expires_after(kHttpIdle);
      http::async_write(
          self->stream_, *msg, [self, msg, body, keepAlive](beast::error_code ec, std::size_t) {
            if (ec) return self->closeSocket();
            self->server_.pool.run([self, body, keepAlive] { self->sendBody(body, keepAlive); });
          });
    });
  }

  struct FileBody {
    platform::RegularFile file;
    std::uint64_t offset = 0;
    std::uint64_t remaining = 0;
    std::string chunk;
  };
  static constexpr std::size_t kChunkBytes = 256 * 1024;

  // On a worker: reads the next piece and hands it to the I/O thread, which comes back here
  // once it is written.
  void sendBody(const std::shared_ptr<FileBody>& body, bool keepAlive) {
    if (body->remaining == 0) {
      return post([self = shared_from_this(), keepAlive] {
        if (!keepAlive) return self->closeSocket();
        self->read();
      });
    }
    body->chunk.resize(
        static_cast<std::size_t>(std::min<std::uint64_t>(body->remaining, kChunkBytes)));
    auto n = body->file.readAt(body->offset, body->chunk);
    // A file that shrank or failed part way cannot give the length already promised.
    if (!n || *n == 0) return post([self = shared_from_this()] { self->closeSocket(); });
    body->chunk.resize(*n);
    body->offset += *n;
    body->remaining -= *n;
    post([self = shared_from_this(), body, keepAlive] {
      self->stream_.expires_after(kHttpIdle);
      net::async_write(
          self->stream_, net::buffer(body->chunk),
          [self, body, keepAlive](beast::error_code ec, std::size_t) {
            if (ec) return self->closeSocket();
            self->server_.pool.run([self, body, keepAlive] { self->sendBody(body, keepAlive); });
          });
    });
  }

  template <class F>
  void post(F&& f) {
    net::post(stream_.get_executor(), std::forward<F>(f));
  }

  // A connection that has not shown the token is closed after a refusal: it gets one try per
  // connection, each within the first-request limit.
  void sendText(const http::request<http::string_body>& req, unsigned status,
                std::string_view text) {
    sendText(req.keep_alive() && trusted_, status, text);
  }

  void sendText(bool keepAlive, unsigned status, std::string_view text) {
    http::response<http::string_body> res;
    setCommonHeaders(res, status, "text/plain; charset=utf-8", keepAlive);
    res.body() = text;
    res.prepare_payload();
    write(std::move(res));
  }

  template <class Body>
  void write(http::response<Body>&& res) {
    auto msg = std::make_shared<http::response<Body>>(std::move(res));
    http::async_write(stream_, *msg,
                      [self = shared_from_this(), msg](beast::error_code ec, std::size_t) {
                        if (ec || !msg->keep_alive()) return self->closeSocket();
                        self->read();
                      });
  }

  void closeSocket() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    server_.released(headBytes_ + buffer_.capacity());
  }

  beast::tcp_stream stream_;
  Server::Impl& server_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::size_t headBytes_ = 0;  // of the request being read
  bool trusted_ = false;       // a request carried the token
  bool waiting_ = false;       // a read of the next request is under way
};

void Server::Impl::accept() {
  acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
    if (!acceptor.is_open()) return;
    if (ec == net::error::no_descriptors ||
        ec == boost::system::errc::too_many_files_open_in_system ||
        ec == net::error::no_buffer_space || ec == net::error::no_memory) {
      // The waiting connection stays queued; accepting again at once would only spin. Room
      // is made by those that never showed the token, and accepting resumes a little later.
      dropIdleStrangers();
      acceptRetry.expires_after(kAcceptPause);
      acceptRetry.async_wait([this](beast::error_code waited) {
        if (!waited) accept();
      });
      return;
    }
    if (!ec) {
      // Calls and answers are small and each is awaited: a write must leave at once, not
      // wait for the peer's acknowledgement of the one before.
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      auto session = std::make_shared<HttpSession>(std::move(socket), *this);
      std::erase_if(strangers, [](const auto& w) {
        auto s = w.lock();
        return !s || s->trusted();
      });
      strangers.push_back(session);
      session->read();
    }
    accept();
  });
}

void Server::Impl::released(std::size_t bytes) {
  releasedBytes += bytes;
  if (releasedBytes < kTrimAfterBytes || trimPending) return;
  trimPending = true;
  releasedBytes = 0;
  trimTimer.expires_after(kTrimDelay);
  trimTimer.async_wait([this](beast::error_code ec) {
    if (ec) return;
    platform::returnFreeMemory();
    // What a burst left is often freed a little after its last frame, by calls still ending.
    trimTimer.expires_after(kTrimSettle);
    trimTimer.async_wait([this](beast::error_code ec) {
      trimPending = false;
      if (ec) return;
      platform::returnFreeMemory();
    });
  });
}

void Server::Impl::dropIdleStrangers() {
  for (const auto& w : strangers)
    if (auto s = w.lock()) s->dropIfIdleStranger();
}

void Server::Impl::addSession(const std::shared_ptr<WsSession>& s) {
  std::lock_guard lock(sessionsMu);
  std::erase_if(sessions, [](const auto& w) { return w.expired(); });
  sessions.push_back(s);
}

void Server::Impl::removeSession(const WsSession* s) {
  std::lock_guard lock(sessionsMu);
  std::erase_if(sessions, [&](const auto& w) {
    auto p = w.lock();
    return !p || p.get() == s;
  });
}

void Server::Impl::addStream(const std::shared_ptr<ChunkedOutput>& s) {
  std::lock_guard lock(sessionsMu);
  std::erase_if(streams, [](const auto& w) { return w.expired(); });
  streams.push_back(s);
}

Server::Server(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

Result<std::unique_ptr<Server>> Server::start(ServerOptions options) {
  auto impl = std::make_shared<Impl>();
  impl->opts = std::move(options);
  beast::error_code ec;
  const tcp::endpoint ep(net::ip::make_address_v4("127.0.0.1"), impl->opts.port);
  impl->acceptor.open(ep.protocol(), ec);
  if (!ec) impl->acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) impl->acceptor.bind(ep, ec);
  if (!ec) impl->acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec)
    return fail("listen on 127.0.0.1:" + std::to_string(impl->opts.port) + ": " + ec.message());
  impl->port = impl->acceptor.local_endpoint().port();
  impl->accept();
  impl->ioThread = std::thread([raw = impl.get()] { raw->ioc.run(); });
  return std::unique_ptr<Server>(new Server(std::move(impl)));
}

Server::~Server() {
  // Owners call stop() first and end the process when calls are still running; this is the
  // path for tests and early exits where every call has long finished.
  if (impl_ && !impl_->stopped) stop(std::chrono::seconds(5));
}

std::uint16_t Server::port() const {
  return impl_->port;
}

std::string Server::pageUrl() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->opts.token;
}

void Server::broadcast(std::string_view event, boost::json::array args) {
  const std::string frame = eventFrame(event, std::move(args));
  std::vector<std::shared_ptr<WsSession>> targets;
  {
    std::lock_guard lock(impl_->sessionsMu);
    for (const auto& w : impl_->sessions)
      if (auto s = w.lock()) targets.push_back(std::move(s));
  }
  for (const auto& s : targets)
    s->send(frame);
}

std::size_t Server::maxPendingBytes() const {
  std::size_t most = 0;
  std::lock_guard lock(impl_->sessionsMu);
  for (const auto& w : impl_->sessions)
    if (auto s = w.lock()) most = std::max(most, s->pending());
  return most;
}

std::size_t Server::connectedPages() const {
  std::lock_guard lock(impl_->sessionsMu);
  std::size_t n = 0;
  for (const auto& w : impl_->sessions)
    n += w.expired() ? 0 : 1;
  return n;
}

bool Server::stop(std::chrono::milliseconds callLimit) {
  if (impl_->stopped.exchange(true)) return impl_->pool.drain(callLimit);
  net::post(impl_->ioc, [impl = impl_.get()] {
    beast::error_code ec;
    impl->acceptor.close(ec);
    impl->acceptRetry.cancel();
    impl->trimTimer.cancel();
  });
  const bool drained = impl_->pool.drain(callLimit);
  if (!drained) return false;
  {
    std::lock_guard lock(impl_->sessionsMu);
    for (const auto& w : impl_->sessions)
      if (auto s = w.lock()) s->close();
  }
  impl_->ioc.stop();
  if (impl_->ioThread.joinable()) impl_->ioThread.join();
  // Their owners may keep them past the server; they must not reach its I/O context.
  std::lock_guard lock(impl_->sessionsMu);
  for (const auto& w : impl_->streams)
    if (auto s = w.lock()) s->detach();
  return true;
}

}  // namespace tv::bridge
