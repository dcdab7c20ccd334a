// A request head as a stranger may send it, through the parser with the server's limits and
// every access rule that reads its fields.
#include <boost/beast/http.hpp>

#include <cstdint>
#include <string_view>

#include "base/url.hpp"
#include "bridge/access.hpp"

namespace http = boost::beast::http;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  http::request_parser<http::string_body> parser;
  parser.header_limit(16 * 1024);
  parser.body_limit(4 * 1024);
  boost::beast::error_code ec;
  // In two pieces, as reads split it.
  const std::size_t half = size / 2;
  std::size_t used = parser.put(boost::asio::buffer(data, half), ec);
  if (ec == http::error::need_more) ec = {};
  if (!ec && !parser.is_done())
    parser.put(boost::asio::buffer(data + used, size - used), ec);
  if (!parser.is_header_done()) return 0;
  const auto& req = parser.get();
  const std::string_view host = req[http::field::host];
  (void)tv::bridge::hostAllowed(host, 8080);
  (void)tv::bridge::authorised(req[http::field::cookie], req[http::field::authorization], "t0k3n");
  std::optional<std::string_view> origin;
  if (auto it = req.find(http::field::origin); it != req.end()) origin = it->value();
  (void)tv::bridge::originAllowed(origin, host);
  const std::string_view target = req.target();
  const auto q = target.find('?');
  if (q != std::string_view::npos) (void)tv::queryParam(target.substr(q + 1), "token");
  return 0;
}
