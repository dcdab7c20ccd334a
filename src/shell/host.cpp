#include "shell/host.hpp"

#include "bridge/access.hpp"
#include "fsops/localfile.hpp"
#include "platform/open_url.hpp"
#include "platform/signals.hpp"

namespace tv::shell {

namespace bj = boost::json;

Host::~Host() {
  stopServing();
}

Status Host::serve(std::uint16_t port) {
  bridge::ServerOptions opts;
  opts.port = port;
  opts.token = TV_TRY(bridge::newToken());
  opts.assets = [](std::string_view path) { return bridge::findAsset(bridge::pageAssets(), path); };
  opts.dispatch = [this](std::string_view op, const bj::array& args) { return dispatch(op, args); };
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
  if (!server_->stop(std::chrono::seconds(3))) platform::exitNow(0);
  server_.reset();
}

bridge::CallResult Host::dispatch(std::string_view op, const bj::array& args) {
  if (op.starts_with("window.")) return windowOp(op, args);
  return catalogue_.call(op, args);
}

namespace {

template <class T>
bridge::CallResult answer(Result<T> r) {
  if (!r) return std::unexpected(r.error().text);
  if constexpr (std::is_void_v<T>) {
    return bj::value(nullptr);
  } else {
    return bj::value(*r);
  }
}

}  // namespace

bridge::CallResult Host::windowOp(std::string_view op, const bj::array& args) {
  const auto text = [&]() -> Result<std::string> {
    if (args.size() != 1 || !args[0].is_string())
      return fail(std::string(op) + ": expected one string argument");
    return std::string(args[0].get_string());
  };
  if (op == "window.setTitle") {
    auto t = text();
    return t ? answer(controls().setTitle(*t)) : answer(Status(std::unexpected(t.error())));
  }
  if (op == "window.openURL") {
    auto t = text();
    return t ? answer(platform::openExternal(*t)) : answer(Status(std::unexpected(t.error())));
  }
  if (op == "window.clipboardSetText") {
    auto t = text();
    return t ? answer(controls().setClipboardText(*t)) : answer(Status(std::unexpected(t.error())));
  }
  if (op == "window.minimise") return answer(controls().minimise());
  if (op == "window.toggleMaximise") return answer(controls().toggleMaximise());
  if (op == "window.isMaximised") return answer(controls().isMaximised());
  if (op == "window.clipboardGetText") return answer(controls().clipboardText());
  if (op == "window.startDrag") return answer(controls().startDrag());
  if (op == "window.close") return answer(requestClose());
  return std::unexpected("unknown operation \"" + std::string(op) + "\"");
}

}  // namespace tv::shell
