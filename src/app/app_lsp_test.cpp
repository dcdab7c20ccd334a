/*
 * Tests the language-server operations end to end against a bash echo server configured for both
 * environment kinds. Each framed body sent to the server comes back as lsp:msg and is also written
 * to its standard error, which arrives as lsp:log. The AppLsp fixture starts the App on its own
 * settings folder before each test. Tests may rewrite settings.json between calls because LspStart
 * reads it every time. One test goes through the bridge's websocket server to check message order
 * under concurrent calls, and another uses a WSL share root to check URI translation both ways.
 */
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/app_fixture_test.hpp"
#include "bridge/server.hpp"

namespace tv::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace bj = boost::json;

// Echoes every framed message back, and prints what it received on standard error.
constexpr const char* kEchoServer =
    "env LC_ALL=C bash -c 'while IFS= read -r line; do "
    "if [ -z \"${line//[[:space:]]/}\" ]; then IFS= read -r -N \"$len\" body || exit 0; "
    "printf \"%s\\n\" \"$body\" >&2; "
    "printf \"Content-Length: %d\\r\\n\\r\\n%s\" \"${#body}\" \"$body\"; "
    "else case $line in Content-Length:*) len=${line//[^0-9]/};; esac; fi; done'";

// The language settings, with the servers turned on or off.
std::string lspSettings(bool enabled) {
  // lsp uses the same echo command for both kinds. lspInstall differs per kind, so a test can tell
  // which kind was chosen. lspSettings must come back unchanged in the start answer.
  bj::object lang{{"lsp", bj::object{{"windows", kEchoServer}, {"wsl", kEchoServer}}},
                  {"lspInstall", bj::object{{"windows", "echo installing in {dir}"},
                                            {"wsl", "npm i -g x --prefix ~/.local"}}},
                  {"lspSettings", bj::object{{"tvecho", bj::object{{"level", 2}}}}}};
  return bj::serialize(
      bj::object{{"lspEnabled", enabled}, {"languages", bj::object{{"tvecho", lang}}}});
}

class AppLsp : public testing::AppFixture {
 protected:
  void SetUp() override {
    makeFolder("app-lsp");
    fs::create_directories(dir / "proj");
    startApp(lspSettings(true));
  }
  CallResult call(std::string_view op, const bj::array& args) { return catalogue.call(op, args); }
  // Builds the \\wsl.localhost\Ubuntu share form of a local path, turning '/' into '\', so the App
  // treats it as a WSL root while the files stay in this folder.
  std::string share(const fs::path& p) {
    std::string s = "\\\\wsl.localhost\\Ubuntu" + p.string();
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
  }
};

// The environment the page asks for; the root decides the effective one.
const bj::value kHost = bj::parse(R"({"kind":"windows","distro":""})");

TEST_F(AppLsp, DisabledOrUnconfiguredStartsNothingButNamesEnvAndRoot) {
  writeSettings(lspSettings(false));
  struct Case {
    std::string language, root, want;
  };
  const Case cases[] = {
      {"tvecho", "\\\\wsl.localhost\\Ubuntu\\home\\user\\app",
       R"({"key":"","env":{"kind":"wsl","distro":"Ubuntu"},"command":"","settings":null,"rootUri":"file://wsl.localhost/Ubuntu/home/user/app"})"},
      {"tvecho", "/srv/my app/",
       R"({"key":"","env":{"kind":"windows","distro":""},"command":"","settings":null,"rootUri":"file:///srv/my%20app"})"},
  };
  for (const auto& c : cases) {
    auto r = call("LspStart", bj::array{bj::value(c.language), bj::value(c.root), kHost, "c1"});
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(bj::serialize(*r), c.want);
  }
  // Even with servers switched back on, a language missing from the settings still succeeds, with
  // an empty key.
  writeSettings(lspSettings(true));
  auto other = call("LspStart", bj::array{"nolang", bj::value(dir.string()), kHost, "c1"});
  ASSERT_TRUE(other) << other.error();
  EXPECT_EQ(other->at("key"), "");
}

TEST_F(AppLsp, HostServerRelaysMessagesAndStops) {
  const std::string root = (dir / "proj").string();
  auto info = call("LspStart", bj::array{"tvecho", bj::value(root), kHost, "c1"});
  ASSERT_TRUE(info) << info.error();
  // A host root is labelled "Linux" here, so the key is language|Linux|root|client.
  const std::string key = "tvecho|Linux|" + root + "|c1";
  EXPECT_EQ(info->at("key"), key.c_str());
  EXPECT_EQ(bj::serialize(info->at("settings")), R"({"tvecho":{"level":2}})");
  // Starting it again is harmless: the same server answers.
  ASSERT_TRUE(call("LspStart", bj::array{"tvecho", bj::value(root), kHost, "c1"}));

  const std::string msg = R"({"id":1,"uri":"file://)" + root + R"(/a.sh"})";
  ASSERT_TRUE(call("LspSend", bj::array{bj::value(key), bj::value(msg)}));
  // The echo server returns the body unchanged, so lsp:msg carries the key and the message as
  // sent. The needle's quotes are escaped because waitEvent searches the serialized arguments.
  auto echoed = page.waitEvent("lsp:msg", R"(\"id\":1)");
  ASSERT_TRUE(echoed);
  EXPECT_EQ(bj::serialize(*echoed), bj::serialize(bj::array{bj::value(key), bj::value(msg)}));
  // The copy written to the server's standard error reaches the page as an lsp:log line.
  ASSERT_TRUE(page.waitEvent("lsp:log", R"(\"id\":1)"));

  // Stopping emits lsp:exit for the key, and any send after that fails with a not-running error.
  ASSERT_TRUE(call("LspStop", bj::array{bj::value(key)}));
  auto exit = page.waitEvent("lsp:exit", key);
  ASSERT_TRUE(exit);
  auto after = call("LspSend", bj::array{bj::value(key), "{}"});
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error(), "language server " + key + " is not running");
}

// The page sends a server's messages without waiting for each answer, and the bridge runs
// calls on many threads; the server must still read them in the order they were sent.
TEST_F(AppLsp, MessagesSentOverTheBridgeReachTheServerInOrderWhileCallsRunBeside) {
  namespace net = boost::asio;
  namespace websocket = boost::beast::websocket;
  const std::string root = (dir / "proj").string();
  auto info = call("LspStart", bj::array{"tvecho", bj::value(root), kHost, "c3"});
  ASSERT_TRUE(info) << info.error();
  const std::string key(info->at("key").as_string());

  bridge::ServerOptions o;
  o.token = "t0k3n";
  // Every op except Busy goes to the catalogue. orderedOps passes on the operations the catalogue
  // marks as ordered, and the test relies on that to keep LspSend frames in the order they
  // arrived.
  o.dispatch = [&](std::string_view op, const bj::array& args) -> bridge::CallResult {
    if (op == "Busy") {  // keeps threads of the pool taken while the messages arrive
      std::this_thread::sleep_for(20ms);
      return nullptr;
    }
    return catalogue.call(op, args);
  };
  o.orderedOps = catalogue.ordered();
  auto server = bridge::Server::start(std::move(o));
  ASSERT_TRUE(server) << server.error().text;

  net::io_context ioc;
  websocket::stream<net::ip::tcp::socket> ws(ioc);
  // Connects over loopback to the port the server picked, and the decorator adds the bearer token
  // to the handshake request.
  ws.next_layer().connect({net::ip::make_address("127.0.0.1"), (*server)->port()});
  ws.set_option(websocket::stream_base::decorator([](websocket::request_type& r) {
    r.set(boost::beast::http::field::authorization, "Bearer t0k3n");
  }));
  ws.handshake("127.0.0.1:" + std::to_string((*server)->port()), "/bridge");
  // A Busy frame with id -1 goes before every tenth message and sleeps 20 ms, keeping pool threads
  // taken while the sends queue. 300 messages plus 30 Busy frames make 330 answers to read.
  constexpr int kMessages = 300;
  int frames = 0;
  for (int n = 0; n < kMessages; ++n) {
    if (n % 10 == 0) {
      ws.write(net::buffer(std::string_view(R"({"id":-1,"op":"Busy","args":[]})")));
      ++frames;
    }
    const bj::object frame{
        {"id", n},
        {"op", "LspSend"},
        {"args", bj::array{bj::value(key), bj::value(R"({"n":)" + std::to_string(n) + "}")}}};
    ws.write(net::buffer(bj::serialize(frame)));
    ++frames;
  }
  // Every frame gets exactly one answer, and none may carry an error.
  for (; frames > 0; --frames) {
    boost::beast::flat_buffer buf;
    ws.read(buf);
    const bj::value answer = bj::parse(boost::beast::buffers_to_string(buf.data()));
    ASSERT_FALSE(answer.as_object().contains("error")) << bj::serialize(answer);
  }

  std::vector<int> order;
  // Gathers the n values from this server's lsp:msg events until all 300 have been echoed. They
  // must then read 0 to 299 in sequence.
  ASSERT_TRUE(page.waitFor([&] {
    order.clear();
    for (const auto& [name, args] : page.events)
      if (name == "lsp:msg" && args.at(0) == key.c_str())
        order.push_back(bj::parse(args.at(1).as_string()).at("n").to_number<int>());
    return order.size() == kMessages;
  }));
  std::vector<int> sent(kMessages);
  for (int n = 0; n < kMessages; ++n)
    sent[n] = n;
  EXPECT_EQ(order, sent);
}

TEST_F(AppLsp, WslServerSeesLinuxUrisAndThePageGetsShareUris) {
  // The share root makes the effective environment WSL with distro Ubuntu, so the key carries the
  // label "WSL: Ubuntu".
  const std::string root = share(dir / "proj");
  auto info = call("LspStart", bj::array{"tvecho", bj::value(root), kHost, "c2"});
  ASSERT_TRUE(info) << info.error();
  const std::string key(info->at("key").as_string());
  EXPECT_EQ(key, "tvecho|WSL: Ubuntu|" + root + "|c2");
  // The same file has two URI forms: the Linux path the server sees and the wsl.localhost share
  // form the page sees.
  const std::string linuxUri = "file://" + (dir / "proj" / "a.sh").string();
  const std::string windowsUri = "file://wsl.localhost/Ubuntu" + (dir / "proj" / "a.sh").string();
  ASSERT_TRUE(
      call("LspSend", bj::array{bj::value(key), bj::value(R"({"uri":")" + windowsUri + "\"}")}));
  // The server (through the stand-in wsl.exe) received the Linux form ...
  EXPECT_TRUE(page.waitEvent("lsp:log", R"({\"uri\":\")" + linuxUri)) << [&] {
    // On failure, lists every recorded event, read while holding mu as PageEvents requires.
    std::lock_guard lock(page.mu);
    std::string all;
    for (const auto& [n, a] : page.events)
      all += n + " " + bj::serialize(a) + "\n";
    return all;
  }();
  // ... and its answer reached the page in the share form again.
  EXPECT_TRUE(page.waitEvent("lsp:msg", R"({\"uri\":\")" + windowsUri));
  // StopAll ends this server too; its exit event's key ends with the client id c2.
  ASSERT_TRUE(call("LspStopAll", bj::array{}));
  EXPECT_TRUE(page.waitEvent("lsp:exit", "|c2\""));
}

TEST_F(AppLsp, InstallCommandAsWrittenAndInstallRunsIt) {
  // The share root selects the wsl command, which is returned exactly as written, without
  // expanding placeholders.
  auto wsl = call("LspInstallCommand", bj::array{"tvecho", bj::value(share(dir / "proj")), kHost});
  ASSERT_TRUE(wsl) << wsl.error();
  EXPECT_EQ(*wsl, "npm i -g x --prefix ~/.local");
  // A plain root resolves to the windows kind, so for an unknown language the error names that
  // kind's setting.
  auto missing = call("LspInstallCommand", bj::array{"tvnone", bj::value(dir.string()), kHost});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "no install command for tvnone in Linux (settings.json → "
            "languages.tvnone.lspInstall.windows)");

  const std::string root = (dir / "proj").string();
  // Install expands {dir} to the root and runs the command as a run, so its output appears in a
  // run:event.
  ASSERT_TRUE(call("LspInstall", bj::array{"tvecho", bj::value(root), kHost}));
  EXPECT_TRUE(page.waitEvent("run:event", "installing in " + root));
}

}  // namespace
}  // namespace tv::app
