// A long reply over a real serial line takes its time on the wire: at 19200 baud a
// 1472-byte piece needs about 770 ms. A serial read waits 100 ms plus the bytes' time at
// the line's rate, and ends as soon as the bytes are in.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "link/serial_transport.h"
#include "platform/clock.h"
#include "platform/pseudo_terminal.h"
#include "platform/serial_port.h"

namespace kx::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kPiece = 1472;

Bytes Pattern(std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 13 + 1);
  return out;
}

// The controller's side: `bytes` put on the line no faster than 19200 baud carries them
// (ten bits a byte), in steps of 10 ms on a fixed schedule so that late wake-ups do not add up.
void Trickle(platform::PseudoTerminal& pty, const Bytes& bytes) {
  constexpr std::size_t kPerStep = 19;  // 19200 / 10 bits / 100 steps a second, rounded down
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t at = 0, step = 1; at < bytes.size(); at += kPerStep, ++step) {
    const std::size_t n = std::min(kPerStep, bytes.size() - at);
    pty.Write(std::span(bytes).subspan(at, n));
    std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * step));
  }
}

TEST(SerialPace, WindowsFollowTheByteCount) {
  EXPECT_EQ(link::SerialReadWindowMs(0), 100);
  EXPECT_EQ(link::SerialReadWindowMs(9), 105);       // 4.69 ms on the wire, rounded up
  EXPECT_EQ(link::SerialReadWindowMs(kPiece), 867);  // 766.7 ms on the wire
}

TEST(SerialPace, APieceTrickledAtTheLinesPaceArrivesWhole) {
  if (!platform::PseudoTerminalsExist()) GTEST_SKIP() << "this system has no pseudo-terminals";
  auto pty = platform::OpenPseudoTerminal();
  ASSERT_TRUE(pty);
  auto port = platform::OpenComPort(pty->SlavePath());
  ASSERT_TRUE(port);
  link::SerialTransport transport(std::move(port), platform::SystemClock());
  const Bytes piece = Pattern(kPiece);
  std::thread controller([&] { Trickle(*pty, piece); });
  Bytes got(kPiece);
  const platform::Deadline deadline(platform::SystemClock(), 1000);
  const link::Received r = transport.ReceiveSome(got, deadline);
  controller.join();
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.length, kPiece) << "the read ended before the piece was in";
  EXPECT_EQ(got, piece);
}

}  // namespace
}  // namespace kx::test
