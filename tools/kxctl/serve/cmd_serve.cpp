#include "serve/cmd_serve.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "failure.h"
#include "serve/server.h"

namespace kxctl {

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

struct ServeOptions {
  std::string listen = "127.0.0.1:8080";
  std::string token;
  double uploadLimitMiB = 32;
  int count = 1;  // with --sim: how many simulated controllers
};

// "ADDR:PORT" or "[ADDR6]:PORT"; localhost is the IPv4 loopback address.
std::pair<std::string, std::uint16_t> ListenAddress(const std::string& text) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) throw UsageError("--listen takes ADDRESS:PORT, not " + text);
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host == "localhost") host = "127.0.0.1";
  const std::string portText = text.substr(colon + 1);
  if (portText.empty() || portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos ||
      std::stoul(portText) > 65535)
    throw UsageError("--listen: the port is 0..65535, not " + portText);
  return {host, static_cast<std::uint16_t>(std::stoul(portText))};
}

void Serve(const Context& context, const ServeOptions& options) {
  serve::ServerOptions server;
  std::tie(server.host, server.port) = ListenAddress(options.listen);
  server.token = options.token;
  if (!(options.uploadLimitMiB > 0) || options.uploadLimitMiB > 4096)
    throw UsageError("--upload-limit is more than 0 and at most 4096 MiB");
  server.uploadLimit = static_cast<std::size_t>(options.uploadLimitMiB * 1024 * 1024);

  // One connection per controller: each --host, or --count simulators.
  std::vector<ConnectionOptions> connections;
  if (context.connection.sim) {
    connections.assign(static_cast<std::size_t>(options.count), context.connection);
  } else {
    if (options.count != 1) throw UsageError("--count goes with --sim; name real controllers with --host each");
    for (const auto& host : context.hosts.empty() ? std::vector<std::string>{context.connection.host} : context.hosts) {
      connections.push_back(context.connection);
      connections.back().host = host;
    }
  }
  std::vector<std::unique_ptr<serve::Controller>> controllers;
  for (auto& connection : connections) {
    // Each session binds a local port of its own: one fixed port cannot serve them all.
    if (connections.size() > 1) connection.localPort = 0;
    const int id = static_cast<int>(controllers.size()) + 1;
    controllers.push_back(std::make_unique<serve::Controller>(id, connection, server.pushInterval));
  }
  // Opened side by side: a controller that does not answer holds up no other.
  std::vector<std::thread> openers;
  for (auto& c : controllers) openers.emplace_back([&c] { c->Start(); });
  for (auto& t : openers) t.join();

  serve::Server http(server, std::move(controllers));
  http.Bind();
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::thread watcher([&http] {
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    http.Shutdown();
  });
  // The only place the token is ever written: whoever started the server opens this.
  std::printf("kxctl serve: %s\n", http.Url().c_str());
  std::fflush(stdout);
  http.Run();
  stopRequested = true;
  watcher.join();
}

}  // namespace

void AddServeCommand(CLI::App& app, Context& context) {
  auto& options = context.Own<ServeOptions>();
  auto* serve = app.add_subcommand("serve", "the controllers on a web page: live state, jobs, catalogue, actions");
  serve->add_option("--listen", options.listen, "ADDRESS:PORT to serve on (port 0: any free one)")
      ->capture_default_str();
  // From the environment too, so that a chosen token need not show in the process list.
  serve->add_option("--token", options.token,
                    "the token clients must show (default: a random one, required off 127.0.0.1 and ::1)")
      ->envname("KXCTL_SERVE_TOKEN");
  serve->add_option("--upload-limit", options.uploadLimitMiB, "largest job file accepted, in MiB")
      ->capture_default_str();
  serve->add_option("--count", options.count, "with --sim: how many simulated controllers")
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  serve->footer(
      "Several controllers: --host once for each (before serve), or --sim with --count N.\n"
      "On 127.0.0.1 or ::1 the page needs no token; on any other address the printed URL\n"
      "carries one, which the page keeps as a cookie (scripts send \"Authorization: Bearer\").");
  OnRun(serve, context, [&context, &options] { Serve(context, options); });
}

}  // namespace kxctl
