#include "support/fast_link.h"

#include "link/network_transport.h"
#include "platform/socket.h"

namespace kx::test {
namespace {

class FastSocket final : public platform::Socket {
 public:
  FastSocket(std::unique_ptr<platform::Socket> inner, std::int64_t scale) : inner_(std::move(inner)), scale_(scale) {}
  bool WaitReadable(std::int64_t timeoutMs) override {
    return inner_->WaitReadable(timeoutMs <= 0 ? timeoutMs : (timeoutMs + scale_ - 1) / scale_);
  }
  platform::ReceiveOutcome Receive(std::span<std::uint8_t> buffer) override { return inner_->Receive(buffer); }
  long Send(std::span<const std::uint8_t> bytes, const platform::Endpoint& to) override {
    return inner_->Send(bytes, to);
  }
  std::size_t DiscardPending() override { return inner_->DiscardPending(); }
  std::optional<platform::Endpoint> LocalEndpoint() const override { return inner_->LocalEndpoint(); }

 private:
  std::unique_ptr<platform::Socket> inner_;
  std::int64_t scale_;
};

}  // namespace

FastLink OpenFastLink(const sim::Simulator& sim, std::int64_t scale) {
  FastLink fast;
  fast.clock = std::make_unique<FastClock>(scale);
  fast.link = std::make_unique<link::Link>(*fast.clock);
  auto socket = platform::OpenDatagramSocket(0);
  if (!socket) return {};
  fast.link->AttachTransport(
      link::MakeUdpTransport(std::make_unique<FastSocket>(std::move(socket), scale), sim.Bound()));
  return fast;
}

}  // namespace kx::test
