// The dashboard's HTTP server: the page, the JSON API and the event stream, over the
// controllers it was given.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "serve/access.h"
#include "serve/controller.h"
#include "serve/job_store.h"

namespace httplib {
class Server;
}

namespace kxctl::serve {

struct ServerOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 8080;  // 0: any free port
  std::string token;          // empty: required off loopback only, then generated
  std::size_t uploadLimit = 32u << 20;
  std::chrono::milliseconds pushInterval{100};
  std::size_t maxStreams = 64;
};

class Server {
 public:
  Server(ServerOptions options, std::vector<std::unique_ptr<Controller>> controllers);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds; throws ToolFailure when the address cannot be taken.
  void Bind();
  // The port bound (the chosen one for port 0).
  std::uint16_t Port() const { return port_; }
  // The address to open: with the token when one is required.
  std::string Url() const;
  // Serves until Shutdown.
  void Run();
  void Shutdown();

 private:
  void Routes();
  Controller& ControllerById(const std::string& text) const;
  Json AllSnapshots() const;

  ServerOptions options_;
  std::vector<std::unique_ptr<Controller>> controllers_;
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<Access> access_;
  JobStore jobs_;
  std::uint16_t port_ = 0;
  std::atomic<std::size_t> streams_{0};
  std::atomic<bool> stopping_{false};
};

}  // namespace kxctl::serve
