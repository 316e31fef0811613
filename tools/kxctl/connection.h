// The connection options every command shares, and the open link they lead to.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kx::sim {
class Simulator;
}

namespace kxctl {

struct ConnectionOptions {
  std::string host = "192.168.1.100";
  bool tcp = false;
  bool serial = false;
  std::uint16_t serialPort = 0;  // 0: find the USB serial adapter
  bool usb = false;
  std::string model;             // "", "auto" or M1..M9
  bool sim = false;
  std::optional<std::uint16_t> localPort;  // unset: the library's fixed local port
};

// Checks the options for contradictions; throws UsageError.
void ValidateConnection(const ConnectionOptions& options);

// An open link to the controller (or to the bundled simulator), closed on destruction.
class Session {
 public:
  explicit Session(const ConnectionOptions& options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // What the link was opened to, for messages: an address, "serial port N" or "USB".
  const std::string& Peer() const { return peer_; }
  // The model configured before the open, "M1".."M9".
  const std::string& Model() const { return model_; }
  // The bundled simulator when --sim started one, else null.
  kx::sim::Simulator* Simulator() const { return sim_.get(); }

 private:
  std::unique_ptr<kx::sim::Simulator> sim_;
  std::string peer_;
  std::string model_;
};

}  // namespace kxctl
