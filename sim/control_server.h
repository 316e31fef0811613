// Carries the control line protocol: on standard input (answers on standard output) and
// on a stream port bound to a loopback address, one connection at a time. The port never
// listens beyond loopback: whoever reaches it can change every register and fault.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "control_protocol.h"
#include "platform/socket.h"
#include "simulator.h"

namespace kx::sim {

class ControlServer {
 public:
  explicit ControlServer(Simulator& sim) : protocol_(sim) {}
  ~ControlServer();
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // False for an address outside 127.0.0.0/8 or when the port cannot be bound.
  bool Listen(const platform::Endpoint& endpoint);
  // Reads standard input on a thread that is left to the process's end (a read of
  // standard input cannot be given a deadline portably). End of input ends only it.
  void ServeStandardInput();
  // A "quit" has been answered.
  bool QuitRequested() const { return protocol_.QuitRequested(); }
  // One answer, as either side gives it (serialised, so that answers do not interleave).
  std::string Answer(const std::string& line);

 private:
  void ServePort();

  ControlProtocol protocol_;
  std::mutex answering_;
  std::unique_ptr<platform::Listener> listener_;
  std::atomic<bool> running_{false};
  std::thread portThread_;
};

}  // namespace kx::sim
