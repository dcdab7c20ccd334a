#pragma once
// The loopback HTTP and WebSocket server between the page and the back end: it serves the
// embedded page, checks every request against the session token, and carries bound calls and
// events as JSON text frames on /bridge.
#include <boost/json/array.hpp>
#include <boost/json/value.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/output_stream.hpp"
#include "bridge/assets.hpp"

namespace tv::bridge {

// What a bound call answers: its JSON result, or the error text shown to the user.
using CallResult = std::expected<boost::json::value, std::string>;
using Dispatch = std::function<CallResult(std::string_view op, const boost::json::array& args)>;

inline constexpr std::size_t kMaxFrameBytes = 64u << 20;
inline constexpr std::size_t kSendQueueLimit = 256u << 20;

struct HttpResponse {
  unsigned status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  // When set, the body is this file's bytes, streamed from disk; a file that cannot be
  // opened answers 404 instead.
  std::string filePath;
  std::vector<std::pair<std::string, std::string>> headers;  // added to the response
  // When set, asked about the opened file's own path (links resolved); false answers 404,
  // so a link cannot pass off a file its name does not describe.
  std::function<bool(std::string_view ownPath)> acceptOpened;
};
// Extra routes (exact path) behind the same session check as everything else.
using Route = std::function<HttpResponse(std::string_view query)>;

using tv::OutputStream;

// A streamed route, whose body is a chunked stream: given the request's query and the stream, it
// keeps the stream to write to and answers 200, or answers another status (with this text) and lets
// the stream go unused.
struct StreamAnswer {
  unsigned status = 200;
  std::string text;
};
using StreamRoute = std::function<StreamAnswer(std::string_view query,
                                               const std::shared_ptr<OutputStream>& stream)>;

struct ServerOptions {
  std::uint16_t port = 0;  // 0: any free port
  std::string token;
  Dispatch dispatch;
  AssetLookup assets;
  std::map<std::string, Route, std::less<>> routes;
  // GET only; the connection then carries nothing else.
  std::map<std::string, StreamRoute, std::less<>> streams;
  // A page whose unsent frames pass this is not reading; its connection is closed.
  std::size_t sendQueueLimit = kSendQueueLimit;
  // Operations whose calls with the same first argument run one at a time, in the order a
  // page sent them, so the page need not wait for one answer before sending the next. Every
  // other call starts at once and may overtake those sent before it.
  std::set<std::string, std::less<>> orderedOps;
};

class Server {
 public:
  static Result<std::unique_ptr<Server>> start(ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::uint16_t port() const;
  // The address that opens the page and exchanges the token for the session cookie.
  std::string pageUrl() const;

  // Sends an event to every connected page.
  void broadcast(std::string_view event, boost::json::array args);

  // The most bytes any connected page has queued but not yet received.
  std::size_t maxPendingBytes() const;
  std::size_t connectedPages() const;

  // Stops serving and waits up to `callLimit` for calls still running. False when some are
  // still running: the caller must then end the process without destroying what they use.
  bool stop(std::chrono::milliseconds callLimit);

  struct Impl;

 private:
  explicit Server(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

}  // namespace tv::bridge
