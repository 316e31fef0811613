// Peers that answer with no protocol work at all: the baselines the library's round
// trips are measured against, on the same loopback in the same run.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "wire/frame.h"
#include "wire/scramble.h"

namespace kx::bench {

inline platform::Endpoint Loopback(std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint16_t port) {
  return platform::Endpoint{(127u << 24) | (static_cast<std::uint32_t>(b) << 16) | (static_cast<std::uint32_t>(c) << 8) | d,
                            port};
}

// Answers each datagram with a one-byte acknowledgement and, when replyBytes > 0, a reply
// of that length, as the controller answers a read.
class BareUdpPeer {
 public:
  BareUdpPeer(const platform::Endpoint& at, std::size_t replyBytes)
      : socket_(platform::BindDatagramSocket(at)), reply_(replyBytes, 0x11) {
    if (!socket_) return;
    thread_ = std::thread([this] {
      std::vector<std::uint8_t> buffer(65536);
      const std::uint8_t ack[1] = {0x33};
      while (running_) {
        if (!socket_->WaitReadable(20)) continue;
        const auto got = socket_->Receive(buffer);
        if (got.result != platform::IoResult::kOk) continue;
        socket_->Send(ack, got.from);
        if (!reply_.empty()) socket_->Send(reply_, got.from);
      }
    });
  }
  ~BareUdpPeer() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  bool Ok() const { return socket_ != nullptr; }

 private:
  std::unique_ptr<platform::Socket> socket_;
  std::vector<std::uint8_t> reply_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

// Round trips of `frameBytes` out and an acknowledgement (plus `replyBytes`) back over UDP,
// with no library in between; it stays up for as many rounds as a benchmark measures.
class BareUdpPingPong {
 public:
  BareUdpPingPong(std::size_t frameBytes, std::size_t replyBytes)
      : server_(Loopback(201, 7, 9, 50200)),
        peer_(server_, replyBytes),
        client_(platform::BindDatagramSocket(Loopback(0, 0, 1, 0))),
        frame_(frameBytes, 0x22),
        buffer_(65536),
        expected_(replyBytes > 0 ? 2 : 1) {}
  bool Ok() const { return peer_.Ok() && client_ != nullptr; }

  // Nanoseconds a round trip, over `count` of them.
  double RoundTripNs(int count) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      client_->Send(frame_, server_);
      for (int got = 0; got < expected_;) {
        if (!client_->WaitReadable(1000)) return 0;
        if (client_->Receive(buffer_).result == platform::IoResult::kOk) ++got;
      }
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / count;
  }

 private:
  platform::Endpoint server_;
  BareUdpPeer peer_;
  std::unique_ptr<platform::Socket> client_;
  std::vector<std::uint8_t> frame_;
  std::vector<std::uint8_t> buffer_;
  int expected_;
};

// The same over a stream connection: the acknowledgement and the reply come as bytes, in
// two sends as the simulator makes them.
class BareStreamPingPong {
 public:
  BareStreamPingPong(std::size_t frameBytes, std::size_t replyBytes)
      : at_(Loopback(201, 7, 10, 50200)), frame_(frameBytes, 0x22), buffer_(65536), replyBytes_(replyBytes) {
    listener_ = platform::ListenStream(at_);
    if (!listener_) return;
    server_ = std::thread([this] {
      if (!listener_->WaitAcceptable(2000)) return;
      auto connection = listener_->Accept();
      if (!connection) return;
      std::vector<std::uint8_t> buffer(65536);
      std::vector<std::uint8_t> answer(1 + replyBytes_, 0x11);
      while (running_) {
        if (!connection->WaitReadable(20)) continue;
        const auto got = connection->Receive(buffer);
        if (got.result != platform::IoResult::kOk) break;
        connection->Send(std::span(answer.data(), 1), {});
        if (replyBytes_ > 0) connection->Send(std::span(answer.data() + 1, replyBytes_), {});
      }
    });
    client_ = platform::ConnectStreamSocket(at_, 1000);
  }
  ~BareStreamPingPong() {
    running_ = false;
    client_.reset();
    if (server_.joinable()) server_.join();
  }
  bool Ok() const { return client_ != nullptr; }

  double RoundTripNs(int count) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      client_->Send(frame_, {});
      for (std::size_t got = 0; got < 1 + replyBytes_;) {
        if (!client_->WaitReadable(1000)) return 0;
        const auto r = client_->Receive(buffer_);
        if (r.result == platform::IoResult::kOk) got += r.length;
      }
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / count;
  }

 private:
  platform::Endpoint at_;
  std::unique_ptr<platform::Listener> listener_;
  std::vector<std::uint8_t> frame_;
  std::vector<std::uint8_t> buffer_;
  std::size_t replyBytes_;
  std::atomic<bool> running_{true};
  std::thread server_;
  std::unique_ptr<platform::Socket> client_;
};

// Stop-and-wait with no library in between: sends each of `clearFrames` (scrambled, with
// its sum) to `peer` and waits for the one-byte acknowledgement before the next. The
// seconds of the whole run.
inline double BareStopAndWaitSeconds(const std::vector<std::vector<std::uint8_t>>& clearFrames,
                                     const platform::Endpoint& peer) {
  std::vector<std::vector<std::uint8_t>> onWire;
  onWire.reserve(clearFrames.size());
  for (const auto& clear : clearFrames) {
    std::vector<std::uint8_t> frame(wire::kSumSize + clear.size());
    for (std::size_t i = 0; i < clear.size(); ++i) frame[wire::kSumSize + i] = wire::ScrambleByte(clear[i]);
    const std::uint16_t sum = wire::FrameSum(std::span(frame).subspan(wire::kSumSize));
    frame[0] = static_cast<std::uint8_t>(sum >> 8);
    frame[1] = static_cast<std::uint8_t>(sum);
    onWire.push_back(std::move(frame));
  }
  auto client = platform::BindDatagramSocket(Loopback(0, 0, 1, 0));
  if (!client) return 0;
  std::vector<std::uint8_t> buffer(65536);
  const auto start = std::chrono::steady_clock::now();
  for (const auto& frame : onWire) {
    client->Send(frame, peer);
    while (client->WaitReadable(1000) && client->Receive(buffer).result != platform::IoResult::kOk) {
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace kx::bench
