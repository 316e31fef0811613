// Who may use kxctl serve: the token off 127.0.0.1 and ::1, the Origin of every
// state-changing request, the Host on loopback, and the token kept out of the output.
#include "kxctl_run.h"
#include "serve/serve_process.h"

namespace kx::test {
namespace {

class ServeAccess : public SimSession {
 protected:
  std::unique_ptr<ServeProcess> Serve(const std::string& listen, std::vector<std::string> extra = {}) {
    extra.insert(extra.begin(), {"--listen", listen});
    auto server = std::make_unique<ServeProcess>(std::vector<std::string>{"--host", Address(), "--local-port", "0"},
                                                 extra);
    EXPECT_TRUE(server->Started());
    return server;
  }
  static std::string TokenOf(const ServeProcess& server) {
    const auto at = server.Url().find("?token=");
    return at == std::string::npos ? "" : server.Url().substr(at + 7);
  }
};

struct Attempt {
  const char* what;
  httplib::Headers headers;
  int status;
};

TEST_F(ServeAccess, OffLoopbackEveryRequestNeedsTheToken) {
  StartSimOnly();
  // 127.0.0.2 is loopback to the kernel, but not 127.0.0.1: the rule for any other address.
  auto server = Serve("127.0.0.2:0");
  if (!server->Started()) return;
  const std::string token = TokenOf(*server);
  ASSERT_EQ(token.size(), 64u) << server->Url();
  const Attempt attempts[] = {
      {"nothing", {}, 401},
      {"a wrong bearer", {{"Authorization", "Bearer " + std::string(64, '0')}}, 401},
      {"a prefix of the token", {{"Authorization", "Bearer " + token.substr(0, 63)}}, 401},
      {"the token as a bare header", {{"Authorization", token}}, 401},
      {"a wrong cookie", {{"Cookie", "kxctl_token=abc"}}, 401},
      {"the bearer", {{"Authorization", "Bearer " + token}}, 200},
      {"the cookie", {{"Cookie", "theme=dark; kxctl_token=" + token}}, 200},
  };
  for (const auto& a : attempts) {
    auto client = server->Client();
    for (const char* path : {"/api/controllers", "/", "/app.js", "/api/events?probe"}) {
      if (std::string(path) == "/api/events?probe" && a.status == 200) continue;  // a stream never ends
      const auto result = client.Get(path, a.headers);
      ASSERT_TRUE(result) << a.what;
      EXPECT_EQ(result->status, a.status) << a.what << " " << path;
    }
  }
  auto client = server->Client();
  const auto stop = client.Post("/api/controllers/1/stop", {{"Origin", server->Origin()}}, "", "application/json");
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->status, 401);

  // The printed address turns the token into a cookie and leaves the address bar.
  const auto login = client.Get(("/?token=" + token).c_str());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 303);
  EXPECT_EQ(login->get_header_value("Location"), "/");
  EXPECT_EQ(login->get_header_value("Set-Cookie"), "kxctl_token=" + token + "; Path=/; HttpOnly; SameSite=Strict");
  EXPECT_EQ(client.Get("/?token=wrong")->status, 401);
  // Only the page takes it from the address: an API request does not.
  EXPECT_EQ(client.Get(("/api/controllers?token=" + token).c_str())->status, 401);

  const std::string output = server->StopAndOutput();
  std::size_t seen = 0;
  for (auto at = output.find(token); at != std::string::npos; at = output.find(token, at + 1)) ++seen;
  EXPECT_EQ(seen, 1u) << "the token appears only on the start line:\n" << output;
}

TEST_F(ServeAccess, AGivenTokenIsTheOneRequiredEvenOnLoopback) {
  StartSimOnly();
  const std::string token = "a-token-the-operator-chose";
  auto server = Serve("127.0.0.1:0", {"--token", token});
  if (!server->Started()) return;
  EXPECT_EQ(TokenOf(*server), token);
  auto client = server->Client();
  EXPECT_EQ(client.Get("/api/controllers")->status, 401);
  EXPECT_EQ(client.Get("/api/controllers", {{"Authorization", "Bearer " + token}})->status, 200);
}

TEST_F(ServeAccess, TheTokenMayComeFromTheEnvironment) {
  StartSimOnly();
  setenv("KXCTL_SERVE_TOKEN", "from-the-environment", 1);
  auto server = Serve("127.0.0.2:0");
  unsetenv("KXCTL_SERVE_TOKEN");
  if (!server->Started()) return;
  EXPECT_EQ(TokenOf(*server), "from-the-environment");
  auto client = server->Client();
  EXPECT_EQ(client.Get("/api/controllers", {{"Authorization", "Bearer from-the-environment"}})->status, 200);
}

TEST_F(ServeAccess, StateChangesComeOnlyFromThisServersOwnPage) {
  StartSimOnly();
  auto server = Serve("127.0.0.1:0");
  if (!server->Started()) return;
  EXPECT_EQ(TokenOf(*server), "") << "no token on 127.0.0.1";
  const std::string origin = server->Origin();
  const Attempt attempts[] = {
      {"its own origin", {{"Origin", origin}}, 200},
      {"its own origin, other case", {{"Origin", "HTTP://127.0.0.1:" + std::to_string(server->Port())}}, 200},
      {"a program without Origin", {}, 200},
      {"a program saying it is not a browser's cross-site request", {{"Sec-Fetch-Site", "none"}}, 200},
      {"another site", {{"Origin", "http://evil.example"}}, 403},
      {"another port", {{"Origin", "http://127.0.0.1:1"}}, 403},
      {"https of the same address", {{"Origin", "https://127.0.0.1:" + std::to_string(server->Port())}}, 403},
      {"an opaque origin", {{"Origin", "null"}}, 403},
      {"a cross-site request without Origin", {{"Sec-Fetch-Site", "cross-site"}}, 403},
      {"a same-site request without Origin", {{"Sec-Fetch-Site", "same-site"}}, 403},
  };
  for (const auto& a : attempts) {
    auto client = server->Client();
    const auto result = client.Post("/api/controllers/1/stop", a.headers, "", "application/json");
    ASSERT_TRUE(result) << a.what;
    EXPECT_EQ(result->status, a.status) << a.what << ": " << result->body;
    const auto jog = client.Post("/api/controllers/1/jog", a.headers, R"({"axis":"x","distance":1})",
                                 "application/json");
    EXPECT_EQ(jog->status, a.status) << a.what;
    const auto del = client.Delete("/api/controllers/1/documents/1", a.headers);
    if (a.status == 403) {
      EXPECT_EQ(del->status, 403) << a.what;
    }
  }
  // Reading is not a state change: a foreign Origin may ask (the browser keeps the
  // answer from the foreign page).
  auto client = server->Client();
  EXPECT_EQ(client.Get("/api/controllers", {{"Origin", "http://evil.example"}})->status, 200);
}

TEST_F(ServeAccess, OnLoopbackTheHostMustNameThisServer) {
  StartSimOnly();
  auto server = Serve("127.0.0.1:0");
  if (!server->Started()) return;
  const std::string port = std::to_string(server->Port());
  const Attempt attempts[] = {
      {"the address", {{"Host", "127.0.0.1:" + port}}, 200},
      {"localhost", {{"Host", "localhost:" + port}}, 200},
      {"LOCALHOST", {{"Host", "LOCALHOST:" + port}}, 200},
      {"a rebound name", {{"Host", "evil.example:" + port}}, 403},
      {"another port", {{"Host", "127.0.0.1:1"}}, 403},
      {"no port", {{"Host", "localhost"}}, 403},
  };
  for (const auto& a : attempts) {
    auto client = server->Client();
    const auto result = client.Get("/api/controllers", a.headers);
    ASSERT_TRUE(result) << a.what;
    EXPECT_EQ(result->status, a.status) << a.what;
  }
}

}  // namespace
}  // namespace kx::test
