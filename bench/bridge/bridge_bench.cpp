// Bound calls through the real bridge and catalogue over loopback: calls per second and round
// trip percentiles of `Version` with 1 and 16 calls in flight on one connection, as the page
// keeps them.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <vector>

#include "app/app.hpp"
#include "app/operations.hpp"
#include "bridge/server.hpp"

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// The last line divides this by the measured rate of the 16-in-flight run. For example, 40000
// calls/s gives a ratio of 0.50, and anything at or below 1.0 meets the target.
constexpr double kTargetCallsPerSecond = 20000;

// Holds the rate in calls per second and two round-trip percentiles in microseconds, all read from
// one measured run.
struct Figures {
  double callsPerSecond;
  double p50us, p99us;
};

// Works synchronously on one WebSocket without ever running the io_context. It sends up to
// `inFlight` calls at first, and each answer that arrives triggers one more send until `calls`
// have gone out, so the window stays full until the end.
Figures measure(std::uint16_t port, const std::string& token, int inFlight, int calls) {
  net::io_context ioc;
  websocket::stream<tcp::socket> ws(ioc);
  ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  // The decorator has to be set before the handshake, so the upgrade request carries the bearer
  // token the server was started with.
  ws.set_option(websocket::stream_base::decorator([&](websocket::request_type& r) {
    r.set(beast::http::field::authorization, "Bearer " + token);
  }));
  ws.handshake("127.0.0.1:" + std::to_string(port), "/bridge");
  ws.text(true);

  std::deque<Clock::time_point> sent;  // answers come back in order for equal calls
  std::vector<double> latencies;
  latencies.reserve(calls);
  // `next` is both the id of the next call and the number of calls sent so far.
  int next = 0;
  auto send = [&] {
    const std::string frame =
        R"({"id":)" + std::to_string(next++) + R"(,"op":"Version","args":[]})";
    sent.push_back(Clock::now());
    ws.write(net::buffer(frame));
  };
  const auto start = Clock::now();
  // Fills the window. With 16 in flight but only 10 calls, it sends 10.
  while (next < inFlight && next < calls)
    send();
  beast::flat_buffer buf;
  for (int done = 0; done < calls; ++done) {
    ws.read(buf);
    // Empties the buffer so the next read starts clean. The answer's content is never parsed or
    // checked.
    buf.consume(buf.size());
    // Measures against the oldest outstanding send time, which matches the answer only because
    // answers arrive in send order.
    latencies.push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - sent.front()).count());
    sent.pop_front();
    if (next < calls) send();
  }
  // The elapsed time covers the priming sends and the drain of the last answers.
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ws.close(websocket::close_code::normal);
  std::sort(latencies.begin(), latencies.end());
  // Reads the percentiles from the sorted latencies. With 100000 calls, p50 is index 50000 and p99
  // is index 99000.
  return {calls / seconds, latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100]};
}

}  // namespace

int main(int argc, char** argv) {
  // The first argument sets the number of calls per run and is parsed with atoi. The default is
  // 100000.
  const int calls = argc > 1 ? std::atoi(argv[1]) : 100000;
  tv::app::App app;
  const auto catalogue = tv::app::makeCatalogue(app);
  tv::bridge::ServerOptions opts;
  opts.token = "bench";
  // Every operation goes through the real catalogue, so `Version` is timed as the page would call
  // it.
  opts.dispatch = [&](std::string_view op, const boost::json::array& args) {
    return catalogue.call(op, args);
  };
  auto server = tv::bridge::Server::start(std::move(opts));
  if (!server) {
    std::fprintf(stderr, "bridge_bench: %s\n", server.error().text.c_str());
    return 1;
  }
  // The warm-up uses a tenth of the calls and discards its figures.
  measure((*server)->port(), "bench", 16, calls / 10);  // warm-up: threads, allocator
  Figures last{};
  // After the loop, `last` holds the 16-in-flight figures, which are the only ones the ratio uses.
  for (int inFlight : {1, 16}) {
    last = measure((*server)->port(), "bench", inFlight, calls);
    std::printf("Version, %2d in flight: %8.0f calls/s  p50 %6.1f us  p99 %6.1f us\n", inFlight,
                last.callsPerSecond, last.p50us, last.p99us);
  }
  (*server)->stop(std::chrono::seconds(5));
  std::printf("ratio %.2f (target 1.0)\n", kTargetCallsPerSecond / last.callsPerSecond);
  return 0;
}
