#include "link/network_transport.h"

namespace kx::link {
namespace {

class UdpTransport final : public Transport {
 public:
  UdpTransport(std::unique_ptr<platform::Socket> socket, const platform::Endpoint& controller)
      : socket_(std::move(socket)), controller_(controller) {}

  Framing Describe() const override { return kDatagramFraming; }

  long Send(std::span<const std::uint8_t> frame) override {
    answerPending_ = true;
    return socket_->Send(frame, controller_);
  }

  Received ReceiveSome(std::span<std::uint8_t> buffer, const platform::Deadline& deadline) override {
    if (WaitForAnswer(deadline)) return {};
    for (;;) {
      const platform::ReceiveOutcome got = socket_->Receive(buffer);
      if (got.result == platform::IoResult::kOk && got.from == controller_) return {true, got.length};
      if (got.result == platform::IoResult::kWouldBlock || got.result == platform::IoResult::kError) {
        if (!socket_->WaitReadable(deadline.RemainingMs())) return {};
        continue;
      }
      // Too long or from another source: dropped, and the wait goes on to its deadline.
      if (deadline.Expired()) return {};
    }
  }

  void DiscardPending() override { socket_->DiscardPending(); }

 private:
  // Straight after a send the answer has hardly ever arrived yet: the first receive waits
  // for it instead of trying a read that finds nothing (a system call per exchange).
  // True when the wait ended without anything to read.
  bool WaitForAnswer(const platform::Deadline& deadline) {
    if (!answerPending_) return false;
    answerPending_ = false;
    return !socket_->WaitReadable(deadline.RemainingMs());
  }

  std::unique_ptr<platform::Socket> socket_;
  platform::Endpoint controller_;
  bool answerPending_ = false;
};

class StreamTransport final : public Transport {
 public:
  explicit StreamTransport(std::unique_ptr<platform::Socket> socket) : socket_(std::move(socket)) {}

  Framing Describe() const override { return kStreamFraming; }

  long Send(std::span<const std::uint8_t> frame) override {
    answerPending_ = true;
    std::size_t sent = 0;
    while (sent < frame.size()) {
      const long n = socket_->Send(frame.subspan(sent), {});
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    return static_cast<long>(sent);
  }

  Received ReceiveSome(std::span<std::uint8_t> buffer, const platform::Deadline& deadline) override {
    // As on UDP: straight after a send, wait for the answer before the first read. (The
    // wait also ends at once when the controller has closed the connection.)
    if (answerPending_) {
      answerPending_ = false;
      if (!socket_->WaitReadable(deadline.RemainingMs())) return {};
    }
    for (;;) {
      const platform::ReceiveOutcome got = socket_->Receive(buffer);
      if (got.result == platform::IoResult::kOk) return {true, got.length};
      // A closed connection ends the wait at once: a receive of no bytes.
      if (got.result == platform::IoResult::kClosed) return {true, 0};
      if (got.result != platform::IoResult::kWouldBlock) return {};
      if (deadline.Expired() || !socket_->WaitReadable(deadline.RemainingMs())) return {};
    }
  }

  void DiscardPending() override { socket_->DiscardPending(); }

 private:
  std::unique_ptr<platform::Socket> socket_;
  bool answerPending_ = false;
};

}  // namespace

std::unique_ptr<Transport> MakeUdpTransport(std::unique_ptr<platform::Socket> socket,
                                            const platform::Endpoint& controller) {
  return std::make_unique<UdpTransport>(std::move(socket), controller);
}

std::unique_ptr<Transport> MakeStreamTransport(std::unique_ptr<platform::Socket> socket) {
  return std::make_unique<StreamTransport>(std::move(socket));
}

}  // namespace kx::link
