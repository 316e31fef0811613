#include "loopback_probe.h"

#include <array>
#include <cstdint>

#include "platform/socket.h"

namespace kx::sim {
namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
// Any address of 127.0.0.0/8 but 127.0.0.1; the port is the system's choice.
constexpr std::uint32_t kAlias = 0x7F4B5801;

bool Probe() {
  auto receiver = platform::BindDatagramSocket(platform::Endpoint{kLoopback, 0});
  auto sender = platform::BindDatagramSocket(platform::Endpoint{kAlias, 0});
  // A failed bind counts as not distinct, as do a failed send and a wait of over a second.
  if (!receiver || !sender) return false;
  const auto to = receiver->LocalEndpoint();
  if (!to) return false;
  const std::array<std::uint8_t, 1> probe{0x5A};
  if (sender->Send(probe, *to) != 1 || !receiver->WaitReadable(1000)) return false;
  std::array<std::uint8_t, 4> buffer{};
  const platform::ReceiveOutcome got = receiver->Receive(buffer);
  return got.result == platform::IoResult::kOk && got.from.address == kAlias;
}

}  // namespace

bool LoopbackAliasesAreDistinct() {
  // The static is initialised once even when several threads call at the same time.
  static const bool distinct = Probe();
  return distinct;
}

}  // namespace kx::sim
