// The simulator on a serial line: it plays the controller on the master side of a
// pseudo-terminal, and the library opens the slave as its COM port.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "platform/pseudo_terminal.h"
#include "simulator.h"

namespace kx::sim {

// A serial line carries no frame boundaries. Register commands, which the host always
// sends as frames of their own, are cut at their length; any other bytes make one
// frame up to the next register command or until the line goes quiet.
class SerialFramer {
 public:
  void Add(std::span<const std::uint8_t> clear) { pending_.insert(pending_.end(), clear.begin(), clear.end()); }
  // The next whole frame; `quiet` says the line has gone quiet, which ends a frame.
  std::optional<Bytes> Next(bool quiet);

 private:
  Bytes pending_;
};

class SerialServer {
 public:
  explicit SerialServer(Simulator& sim) : sim_(sim) {}
  ~SerialServer() { Stop(); }
  SerialServer(const SerialServer&) = delete;
  SerialServer& operator=(const SerialServer&) = delete;

  // Opens the pseudo-terminal and serves on it; false when none could be made.
  bool Start();
  void Stop();
  // The path the library opens.
  std::string DevicePath() const { return pty_ ? pty_->SlavePath() : std::string(); }
  // Replies written to the line so far; a test waits for a late one to go out.
  std::size_t RepliesSent() const;
  bool WaitForReplies(std::size_t count, int timeoutMs) const;

  // How long the line must stay silent to end a frame that has no known length.
  static constexpr std::int64_t kQuietMs = 5;

 private:
  void Serve();

  Simulator& sim_;
  std::unique_ptr<platform::PseudoTerminal> pty_;
  std::atomic<bool> running_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  mutable std::condition_variable repliesChanged_;
  std::size_t repliesSent_ = 0;
};

}  // namespace kx::sim
