// kxctl serve in a process of its own, its address read from the line it prints when
// it is listening, stopped with SIGTERM when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <httplib.h>

#include "support/sim_session.h"

namespace kx::test {

class ServeProcess {
 public:
  // Starts `kxctl ARGS... serve SERVE_ARGS...` and waits for its start line; a server
  // that does not start fails the test (Started() is then false).
  ServeProcess(const std::vector<std::string>& args, const std::vector<std::string>& serveArgs);
  ~ServeProcess();
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  bool Started() const { return port_ != 0; }
  const std::string& Url() const { return url_; }        // as printed, token included
  const std::string& Host() const { return host_; }
  std::uint16_t Port() const { return port_; }
  std::string Origin() const { return "http://" + host_ + ":" + std::to_string(port_); }
  httplib::Client Client() const;
  // Stops the server and gives everything it wrote (stdout then stderr).
  std::string StopAndOutput();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string url_, host_, firstLine_;
  std::uint16_t port_ = 0;
  TempDir temp_;
};

// Reads GET /api/events over a plain socket for `duration` and gives the raw bytes
// after the response's head (the chunked body as sent).
std::string ReadEventStream(const ServeProcess& server, std::chrono::milliseconds duration);

// The job file `kxctl demo` writes, for uploads.
std::string DemoJobFile(const TempDir& dir);

// Waits up to `limit` for `condition`, looking every 20 ms.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit);

}  // namespace kx::test
