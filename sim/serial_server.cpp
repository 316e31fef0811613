/*
 * Cuts the byte stream of a pseudo-terminal into frames, runs each through the simulator and
 * writes the replies back. Serve does this on its own thread: bytes read are unscrambled in place,
 * added to the framer and drawn out as frames, and a read that brings nothing counts as the quiet
 * that ends a frame. The framer is local to that thread, while mutex_ guards the reply count that
 * waiters share with it.
 */
#include "serial_server.h"

#include <chrono>
#include <vector>

#include "platform/clock.h"
#include "wire/register_commands.h"
#include "wire/scramble.h"

namespace kx::sim {
namespace {

// 0 for the catalogue queries that share the register command byte: their length
// depends on the dialect, so they end, like other commands, at the next command or when
// the line goes quiet.
std::size_t RegisterCommandLength(std::uint8_t sub) {
  const auto op = static_cast<wire::RegisterOp>(sub);
  switch (op) {
    case wire::RegisterOp::kWrite:
    case wire::RegisterOp::kWriteExtended:
    case wire::RegisterOp::kWriteWide:
    case wire::RegisterOp::kRead:
    case wire::RegisterOp::kReadSecond:
    case wire::RegisterOp::kReadWide:
    case wire::RegisterOp::kReadExtended:
      return wire::LayoutOf(wire::RegisterRow(op)).length;
  }
  return 0;
}

}  // namespace

std::optional<Bytes> SerialFramer::Next(bool quiet) {
  if (pending_.empty()) return std::nullopt;
  std::size_t cut = 0;
  const bool registerFamily = pending_[0] == wire::kRegisterFamily;
  // A lone family byte has no known length yet, so neither branch below cuts and it waits for its
  // second byte or for quiet.
  const std::size_t length = registerFamily && pending_.size() >= 2 ? RegisterCommandLength(pending_[1]) : 0;
  if (length != 0) {
    if (pending_.size() >= length) cut = length;
  } else if (!registerFamily || pending_.size() >= 2) {
    // Starts at 1 because a cut of 0 means none was found; a family byte at index 3 cuts three
    // bytes and itself stays pending.
    for (std::size_t i = 1; i < pending_.size() && cut == 0; ++i)
      if (pending_[i] == wire::kRegisterFamily) cut = i;
  }
  if (cut == 0) {
    if (!quiet) return std::nullopt;
    cut = pending_.size();
  }
  Bytes frame(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(cut));
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(cut));
  return frame;
}

bool SerialServer::Start() {
  if (running_) return true;
  pty_ = platform::OpenPseudoTerminal();
  if (!pty_) return false;
  running_ = true;
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void SerialServer::Stop() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
}

std::size_t SerialServer::RepliesSent() const {
  std::lock_guard lock(mutex_);
  return repliesSent_;
}

bool SerialServer::WaitForReplies(std::size_t count, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  // The count runs from construction, so a caller waiting for one more reply passes RepliesSent()
  // + 1.
  return repliesChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return repliesSent_ >= count; });
}

void SerialServer::Serve() {
  SerialFramer framer;
  std::vector<std::uint8_t> buffer(4096);
  while (running_) {
    const long n = pty_->Read(buffer, kQuietMs);
    if (n < 0) {
      platform::SleepMs(kQuietMs);  // nobody on the line; look again shortly
      continue;
    }
    if (n > 0) {
      std::span<std::uint8_t> got(buffer.data(), static_cast<std::size_t>(n));
      wire::LinkUnscramble(got);
      framer.Add(got);
    }
    while (auto frame = framer.Next(n == 0)) {
      for (const auto& reply : sim_.HandleSerialFrame(*frame)) {
        pty_->Write(reply);
        // Counted after the write, so a waiter that wakes knows Write has returned.
        std::lock_guard lock(mutex_);
        ++repliesSent_;
        repliesChanged_.notify_all();
      }
    }
  }
}

}  // namespace kx::sim
