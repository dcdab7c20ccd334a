/*
 * Ties the page to the application through the loopback server. The constructor adds the window
 * operations to a copy of the catalogue, and serve starts the server with handlers that dispatch
 * calls into that copy, serve image files and attach terminal output streams. Events and
 * pending-byte counts go through the server while one exists and are dropped or zero before serve
 * succeeds and after stopServing.
 */
#include "shell/host.hpp"

#include "base/url.hpp"
#include "bridge/access.hpp"
#include "fsops/localfile.hpp"
#include "platform/open_url.hpp"
#include "platform/signals.hpp"

namespace tv::shell {

namespace bj = boost::json;

// catalogue_ is a copy, so the caller's catalogue never gains these window rows.
Host::Host(app::App& app, const app::Catalogue& catalogue) : app_(app), catalogue_(catalogue) {
  catalogue_.add("window.setTitle", windowOps_, &WindowOps::setTitle);
  catalogue_.add("window.openURL", windowOps_, &WindowOps::openURL);
  catalogue_.add("window.clipboardSetText", windowOps_, &WindowOps::clipboardSetText);
  catalogue_.add("window.clipboardGetText", windowOps_, &WindowOps::clipboardGetText);
  catalogue_.add("window.minimise", windowOps_, &WindowOps::minimise);
  catalogue_.add("window.toggleMaximise", windowOps_, &WindowOps::toggleMaximise);
  catalogue_.add("window.isMaximised", windowOps_, &WindowOps::isMaximised);
  catalogue_.add("window.startDrag", windowOps_, &WindowOps::startDrag);
  catalogue_.add("window.close", windowOps_, &WindowOps::close);
}

Host::~Host() {
  stopServing();
}

Status Host::serve(std::uint16_t port) {
  bridge::ServerOptions opts;
  opts.port = port;
  // Each serve makes a new token; a failed start leaves server_ unchanged, so a caller can retry
  // on another port.
  opts.token = TV_TRY(bridge::newToken());
  opts.assets = [](std::string_view path) { return bridge::findAsset(bridge::pageAssets(), path); };
  opts.dispatch = [this](std::string_view op, const bj::array& args) {
    return catalogue_.call(op, args);
  };
  opts.orderedOps = catalogue_.ordered();
  // Image files for the page's previews; the server checks the session as for every request.
  opts.routes["/localfile"] = [](std::string_view query) {
    auto a = fsops::localFile(query);
    return bridge::HttpResponse{a.status,
                                std::move(a.contentType),
                                std::move(a.body),
                                std::move(a.filePath),
                                std::move(a.headers),
                                fsops::servableTarget};
  };
  // A terminal's output as one streamed response: the browser takes bytes this way at several
  // times the rate it takes WebSocket frames.
  opts.streams["/term/stream"] = [this](std::string_view query,
                                        const std::shared_ptr<OutputStream>& out) {
    const auto id = queryParam(query, "id");
    // A missing or empty id answers 400 without reaching the terminals.
    if (!id || id->empty()) return bridge::StreamAnswer{400, "no terminal id\n"};
    app_.terms().attachStream(std::string(*id), out);
    return bridge::StreamAnswer{};
  };
  server_ = TV_TRY(bridge::Server::start(std::move(opts)));
  return {};
}

void Host::emit(std::string_view event, bj::array args) {
  if (server_) server_->broadcast(event, std::move(args));
}

std::size_t Host::unsentEventBytes() const {
  return server_ ? server_->maxPendingBytes() : 0;
}

void Host::stopServing() {
  if (!server_) return;
  // When calls are still running after three seconds, the process exits instead of destroying
  // objects they use.
  if (!server_->stop(std::chrono::seconds(3))) platform::exitNow(0);
  server_.reset();
}

Status Host::WindowOps::openURL(const std::string& url) {
  return platform::openExternal(url);
}

}  // namespace tv::shell
