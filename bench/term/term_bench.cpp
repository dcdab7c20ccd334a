// Terminal output throughput: `cat` of a large file in a pseudo terminal, its output framed by
// the terminal manager and sent through the real bridge to a WebSocket client that reads as
// fast as it can, against `cat` of the same file in a plain pseudo terminal (`script -q`) with
// the output thrown away. Also reports how far this process's resident memory grew.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "base/json.hpp"
#include "bridge/server.hpp"
#include "platform/process.hpp"
#include "term/manager.hpp"

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace fs = std::filesystem;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// Our time over the plain terminal's: at least half its rate.
constexpr double kTargetRatio = 2.0;
// The limit applies to the process's peak resident size minus its resident size just before the
// bridge run.
constexpr double kRssLimitMiB = 32;

// Kilobytes of a /proc/self/status line ("VmRSS", "VmHWM").
long statusKiB(const std::string& field) {
  // Returns 0 when the field is missing. atol skips the blanks after the colon and stops at " kB".
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field + ":")) return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

// Output reaches the page the way the application sends it.
struct Broadcast : tv::term::Events {
  // main sets this after the server starts, and before any terminal is started.
  tv::bridge::Server* server = nullptr;
  // Each chunk becomes one encoded term:data event, broadcast to the connected pages.
  tv::term::AckUnit Data(const std::string& id, std::string text) override {
    boost::json::array args;
    args.push_back(tv::json::encode(tv::term::TermData{id, std::move(text)}));
    server->broadcast("term:data", std::move(args));
    return tv::term::AckUnit::utf16;
  }
  void Exit(const std::string& id, std::int64_t code) override {
    boost::json::array args;
    args.push_back(tv::json::encode(tv::term::TermExit{id, code}));
    server->broadcast("term:exit", std::move(args));
  }
  // Reports the server's pending bytes for every terminal id, so each terminal sees the whole
  // server's backlog.
  std::size_t unsentBytes(const std::string&) const override { return server->maxPendingBytes(); }
};

// A file of ordinary text lines, mostly ASCII with some accented letters.
void makeFile(const fs::path& path, std::size_t bytes) {
  // The generator is seeded with a fixed value, so every run writes the same text. Binary mode
  // keeps line endings as written.
  std::ofstream out(path, std::ios::binary);
  std::mt19937 rng(7);
  const std::string words[] = {"alpha",      "beta",        "función", "señal",  "terminal",
                               "0123456789", "{\"id\":12}", "ñandú",   "output", "line"};
  std::string line;
  std::size_t written = 0;
  while (written < bytes) {
    line.clear();
    // Appends words until the line reaches 70 bytes. The accented words take more than one byte
    // each in UTF-8.
    while (line.size() < 70)
      line += words[rng() % 10] + " ";
    line += "\n";
    out << line;
    // The file can exceed the requested size by up to one line.
    written += line.size();
  }
}

struct Run {
  double seconds = 0;
  std::size_t bytes = 0;
};

// Connects as a page and waits until the server counts it, then starts cat and reads until
// term:exit. The clock starts just before the terminal starts.
Run throughBridge(tv::bridge::Server& server, Broadcast& events, const fs::path& file) {
  net::io_context ioc;
  websocket::stream<tcp::socket> ws(ioc);
  ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server.port()));
  ws.set_option(websocket::stream_base::decorator([](websocket::request_type& r) {
    r.set(beast::http::field::authorization, "Bearer bench");
  }));
  ws.handshake("127.0.0.1:" + std::to_string(server.port()), "/bridge");
  // Raises the read limit to the bridge's frame limit, so large data frames are not rejected.
  ws.read_message_max(tv::bridge::kMaxFrameBytes);
  // Broadcasts only reach pages the server has already counted, so output sent before this point
  // would not be read.
  while (server.connectedPages() < 1)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  Run run;
  tv::term::Manager terms(events);
  const auto start = Clock::now();
  // exec replaces the shell with cat. The path is wrapped in single quotes.
  if (auto s = terms.Start("bench", "exec cat '" + file.string() + "'", "", 200, 50); !s) {
    std::fprintf(stderr, "term_bench: %s\n", s.error().text.c_str());
    std::exit(1);
  }
  beast::flat_buffer buf;
  for (;;) {
    ws.read(buf);
    // Parses every frame, so the client's decoding is included in the timing.
    const auto frame = boost::json::parse(beast::buffers_to_string(buf.data()));
    buf.consume(buf.size());
    const auto& event = frame.at("event").as_string();
    if (event == "term:exit") break;
    // Counts the length of the decoded data strings, which can differ from the file's size. Other
    // events are ignored.
    if (event == "term:data") run.bytes += frame.at("args").at(0).at("data").as_string().size();
  }
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ws.close(websocket::close_code::normal);
  return run;
}

// script runs cat in its own pseudo terminal and writes its typescript to /dev/null, and both of
// its output streams are discarded.
double plainTerminal(const fs::path& file) {
  tv::platform::ProcessSpec launch;
  launch.program = "script";
  launch.args = {"-q", "-c", "exec cat '" + file.string() + "'", "/dev/null"};
  launch.out = tv::platform::Stdio::null;
  launch.err = tv::platform::Stdio::null;
  const auto start = Clock::now();
  auto done = tv::platform::run(launch);
  if (!done || !done->status.success()) {
    std::fprintf(stderr, "term_bench: script -q failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // The first argument gives the size in MiB and defaults to 200. Shifting by 20 turns it into
  // bytes, so 200 becomes 209715200.
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  const fs::path file = fs::temp_directory_path() / "talvoro-term-bench.txt";
  // A file left from an earlier run is reused if it is large enough.
  if (!fs::exists(file) || fs::file_size(file) < mib << 20) makeFile(file, mib << 20);
  const double fileMiB = static_cast<double>(fs::file_size(file)) / (1 << 20);

  Broadcast events;
  tv::bridge::ServerOptions opts;
  opts.token = "bench";
  // Every call is rejected because only broadcasts are used.
  opts.dispatch = [](std::string_view, const boost::json::array&) -> tv::bridge::CallResult {
    return std::unexpected("no operations here");
  };
  auto server = tv::bridge::Server::start(std::move(opts));
  if (!server) {
    std::fprintf(stderr, "term_bench: %s\n", server.error().text.c_str());
    return 1;
  }
  events.server = server->get();

  // This first run only warms the page cache, and its time is discarded.
  plainTerminal(file);  // warm the page cache
  const double plain = plainTerminal(file);
  // The plain runs happen in child processes, so they do not add to this process's resident size.
  const long rssBefore = statusKiB("VmRSS");
  const Run ours = throughBridge(**server, events, file);
  // VmHWM is the peak over the process's whole life, so subtracting the earlier VmRSS gives how
  // far the bridge run pushed it.
  const long peak = statusKiB("VmHWM");
  (*server)->stop(std::chrono::seconds(5));

  // Rates are in MiB per second. The ratio is plain over ours; for example, 400 against 250 gives
  // 1.60, which is within 2.0.
  const double plainRate = fileMiB / plain;
  const double ourRate = fileMiB / ours.seconds;
  const double growthMiB = static_cast<double>(peak - rssBefore) / 1024;
  std::printf("script -q (plain pseudo terminal): %8.1f MB/s\n", plainRate);
  std::printf(
      "talvoro terminal to WebSocket:     %8.1f MB/s  (%.0f MB of file, %.0f MB of frames)\n",
      ourRate, fileMiB, static_cast<double>(ours.bytes) / (1 << 20));
  std::printf("peak resident memory growth:       %8.1f MB (limit %.0f MB)%s\n", growthMiB,
              kRssLimitMiB, growthMiB < kRssLimitMiB ? "" : "  OVER");
  std::printf("ratio %.2f (target %.1f)\n", plainRate / ourRate, kTargetRatio);
  return 0;
}
